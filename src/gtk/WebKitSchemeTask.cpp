/*
 * Turns a WebKit custom-scheme request into a task that the engine's client answers in pieces. The
 * callback at the end wraps the request, finds the engine through the asking web view and hands
 * over the task. The task stores the response and gathers the body in memory; WebKit gets nothing
 * until the finish or failure call. The first of these two ends the task, and later calls have no
 * effect.
 */
#include "gtk/WebKitSchemeTask.h"

#include "gtk/Guarded.h"
#include "gtk/WebKitConversions.h"
#include "gtk/WebKitEngine.h"

#include <memory>
#include <optional>
#include <utility>

namespace portico::gtk {

using namespace portico::webview;

namespace {

class WebKitSchemeTask : public URLSchemeTask {
public:
    // Takes its own reference, since the answer may come after the callback has returned.
    explicit WebKitSchemeTask(WebKitURISchemeRequest* request)
        : m_request(GObjectRef<WebKitURISchemeRequest>::retain(request)) {
        m_requestValue.URL = text(webkit_uri_scheme_request_get_uri(request));
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        // A null or empty method becomes GET.
        m_requestValue.HTTPMethod = method && *method ? method : "GET";
        m_requestValue.allHTTPHeaderFields = headersFrom(webkit_uri_scheme_request_get_http_headers(request));
    }
    // When the last owner drops an unanswered task, the request still gets an error, so the load
    // doesn't hang.
    ~WebKitSchemeTask() override {
        if (!m_ended)
            didFailWithError(fnd::Error{kURLErrorDomain, kURLErrorCancelled, "the load was not answered"});
    }

    const URLRequest& request() const override { return m_requestValue; }
    void didReceiveResponse(const URLResponse& response) override {
        // A second response before the end replaces the first.
        if (!m_ended) m_response = response;
    }
    void didReceiveData(std::string_view data) override {
        if (!m_ended) m_data.append(data);
    }
    void didFinish() override {
        // Sets the flag before answering, so the request is finished once and the destructor
        // doesn't fail it afterwards.
        if (std::exchange(m_ended, true)) return;
        const auto size = static_cast<gint64>(m_data.size());
        // g_bytes_new copies the body, so the stream doesn't depend on m_data's lifetime.
        GBytes* bytes = g_bytes_new(m_data.data(), m_data.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
        g_object_unref(stream);
        if (m_response) {
            // A status of 0 or below isn't passed on.
            if (m_response->statusCode > 0)
                webkit_uri_scheme_response_set_status(response, static_cast<guint>(m_response->statusCode),
                                                      nullptr);
            if (!m_response->MIMEType.empty()) {
                std::string type = m_response->MIMEType;
                // "text/html" with "utf-8" gives "text/html; charset=utf-8"; an encoding without a
                // MIME type is ignored.
                if (!m_response->textEncodingName.empty())
                    type += "; charset=" + m_response->textEncodingName;
                webkit_uri_scheme_response_set_content_type(response, type.c_str());
            }
            if (!m_response->allHeaderFields.empty()) {
                SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
                for (const auto& [name, value] : m_response->allHeaderFields)
                    soup_message_headers_append(headers, name.c_str(), value.c_str());
                // The response takes ownership of the headers, so they aren't freed here.
                webkit_uri_scheme_response_set_http_headers(response, headers);
            }
        }
        webkit_uri_scheme_request_finish_with_response(m_request.get(), response);
        g_object_unref(response);
    }
    void didFailWithError(const fnd::Error& error) override {
        if (std::exchange(m_ended, true)) return;
        // Only the message reaches WebKit; the error's domain and code are replaced.
        GError* gerror = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
                                             error.message.empty() ? "failed" : error.message.c_str());
        webkit_uri_scheme_request_finish_error(m_request.get(), gerror);
        g_error_free(gerror);
    }

private:
    GObjectRef<WebKitURISchemeRequest> m_request;
    URLRequest m_requestValue;
    std::optional<URLResponse> m_response;
    std::string m_data;
    bool m_ended = false;
};

} // namespace

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    // Shared ownership lets the client keep the task beyond this call.
    auto task = std::make_shared<WebKitSchemeTask>(request);
    WebKitWebView* webView = webkit_uri_scheme_request_get_web_view(request);
    WebKitEngine* engine = webView ? WebKitEngine::fromWebView(webView) : nullptr;
    if (!engine) {
        task->didFailWithError(
            fnd::Error{kURLErrorDomain, kURLErrorUnsupportedURL, "no web view for this load"});
        return;
    }
    const std::string scheme = text(webkit_uri_scheme_request_get_scheme(request));
    guarded(kWebKitLogArea, "scheme request",
            [&] { engine->client().engineStartURLSchemeTask(scheme, task); });
}

} // namespace portico::gtk
