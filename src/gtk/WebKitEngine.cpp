#include "gtk/WebKitEngine.h"

#include "gtk/WebKitWidget.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewConfiguration.h"
#include "platform/webview/WebsiteDataStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <map>
#include <optional>
#include <utility>

namespace portico::gtk {

using namespace portico::webview;

namespace {

constexpr const char* kEngineKey = "portico-webkit-engine";
constexpr const char* kArea = "webkit";
// The engine's own handler for the page's scroll position (names starting "portico-" are reserved).
constexpr const char* kScrollHandler = "portico-scroll";
// Reports the top frame's scroll position, at most once per frame time.
constexpr const char* kScrollReporter = R"JS((function () {
  if (self !== top) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers['portico-scroll'];
  if (!handler) return;
  var pending = false;
  addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    setTimeout(function () {
      pending = false;
      handler.postMessage({ x: window.scrollX, y: window.scrollY });
    }, 16);
  }, { passive: true, capture: true });
})();)JS";

// Runs `f` and turns any exception into a log line: nothing may unwind through a GLib callback.
template <class F> void guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(kArea, std::string(where) + ": " + e.what());
    } catch (...) {
        log::error(kArea, std::string(where) + ": unknown exception");
    }
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

const char* bridgeWorld() {
    static const std::string name(UserContentController::kBridgeWorldName);
    return name.c_str();
}

// --- Conversions ---

HTTPHeaderFields headersFrom(SoupMessageHeaders* headers) {
    HTTPHeaderFields out;
    if (!headers) return out;
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, headers);
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        auto [it, inserted] = out.emplace(text(name), text(value));
        if (!inserted) it->second += ", " + text(value);
    }
    return out;
}

URLRequest requestFrom(WebKitURIRequest* request) {
    URLRequest out;
    if (!request) return out;
    out.URL = text(webkit_uri_request_get_uri(request));
    const char* method = webkit_uri_request_get_http_method(request);
    out.HTTPMethod = method && *method ? method : "GET";
    out.allHTTPHeaderFields = headersFrom(webkit_uri_request_get_http_headers(request));
    return out;
}

NavigationType typeFrom(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return NavigationType::Other;
}

NavigationAction actionFrom(WebKitNavigationAction* action, bool newWindow) {
    NavigationAction out;
    if (!action) return out;
    out.request = requestFrom(webkit_navigation_action_get_request(action));
    out.navigationType = typeFrom(webkit_navigation_action_get_navigation_type(action));
    out.isUserGesture = webkit_navigation_action_is_user_gesture(action);
    out.isRedirect = webkit_navigation_action_is_redirect(action);
    if (!newWindow) {
        // WebKitGTK does not say which frame a navigation targets; a named frame is not the main one.
        FrameInfo frame;
        frame.name = text(webkit_navigation_action_get_frame_name(action));
        frame.isMainFrame = frame.name.empty();
        out.targetFrame = frame;
    }
    return out;
}

NavigationResponse responseFrom(WebKitResponsePolicyDecision* decision) {
    NavigationResponse out;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (response) {
        out.response.URL = text(webkit_uri_response_get_uri(response));
        out.response.statusCode = static_cast<int>(webkit_uri_response_get_status_code(response));
        out.response.MIMEType = text(webkit_uri_response_get_mime_type(response));
        const guint64 length = webkit_uri_response_get_content_length(response);
        out.response.expectedContentLength = length ? static_cast<std::int64_t>(length) : -1;
        out.response.allHeaderFields = headersFrom(webkit_uri_response_get_http_headers(response));
    }
    out.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    out.canShowMIMEType = webkit_response_policy_decision_is_mime_type_supported(decision);
    return out;
}

fnd::Result<fnd::Value> valueFrom(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return fnd::Value();
    char* json = jsc_value_to_json(value, 0);
    if (JSCContext* context = jsc_value_get_context(value)) jsc_context_clear_exception(context);
    if (!json)
        return fnd::Error{kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                          "unsupported result type"};
    fnd::Value parsed = fnd::Value::parse(json, nullptr, false);
    g_free(json);
    if (parsed.is_discarded())
        return fnd::Error{kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                          "unsupported result type"};
    return parsed;
}

fnd::Error scriptError(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return fnd::Error{kWKErrorDomain, kWKErrorWebViewInvalidated, "the web view went away"};
    long code = kWKErrorJavaScriptExceptionOccurred;
    if (error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)
        code = kWKErrorJavaScriptResultTypeIsUnsupported;
    return fnd::Error{kWKErrorDomain, code, text(error->message)};
}

std::string validUTF8(const std::string& s) {
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    char* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

GVariant* variantFrom(const fnd::Value& value) {
    switch (value.type()) {
    case fnd::Value::value_t::string:
        return g_variant_new_string(validUTF8(value.get_ref<const std::string&>()).c_str());
    case fnd::Value::value_t::boolean:
        return g_variant_new_boolean(value.get<bool>());
    case fnd::Value::value_t::number_integer:
        return g_variant_new_int64(value.get<std::int64_t>());
    case fnd::Value::value_t::number_unsigned:
        return g_variant_new_uint64(value.get<std::uint64_t>());
    case fnd::Value::value_t::number_float:
        return g_variant_new_double(value.get<double>());
    case fnd::Value::value_t::array: {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
        for (const auto& item : value)
            g_variant_builder_add(&builder, "v", variantFrom(item));
        return g_variant_builder_end(&builder);
    }
    case fnd::Value::value_t::object: {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        for (const auto& [key, item] : value.items())
            g_variant_builder_add(&builder, "{sv}", validUTF8(key).c_str(), variantFrom(item));
        return g_variant_builder_end(&builder);
    }
    default:
        // null and anything else: an empty maybe, which the engine hands to the page as null.
        return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
    }
}

std::optional<double> unixTime(GDateTime* date) {
    if (!date) return std::nullopt;
    return static_cast<double>(g_date_time_to_unix(date)) + g_date_time_get_microsecond(date) / 1e6;
}

HTTPCookie cookieFrom(SoupCookie* cookie) {
    HTTPCookie out;
    out.name = text(soup_cookie_get_name(cookie));
    out.value = text(soup_cookie_get_value(cookie));
    out.domain = text(soup_cookie_get_domain(cookie));
    out.path = text(soup_cookie_get_path(cookie));
    out.secure = soup_cookie_get_secure(cookie);
    out.HTTPOnly = soup_cookie_get_http_only(cookie);
    out.expiresDate = unixTime(soup_cookie_get_expires(cookie));
    return out;
}

SoupCookie* soupCookieFrom(const HTTPCookie& cookie) {
    SoupCookie* out = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                      cookie.path.empty() ? "/" : cookie.path.c_str(), -1);
    soup_cookie_set_secure(out, cookie.secure);
    soup_cookie_set_http_only(out, cookie.HTTPOnly);
    if (cookie.expiresDate) {
        GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(*cookie.expiresDate));
        soup_cookie_set_expires(out, date);
        g_date_time_unref(date);
    }
    return out;
}

// --- Process pools and data stores ---

struct PoolData : ProcessPool::EngineData {
    GObjectRef<WebKitWebContext> context;
    std::set<std::string> schemes;
};

class WebKitSchemeTask : public URLSchemeTask {
public:
    explicit WebKitSchemeTask(WebKitURISchemeRequest* request)
        : m_request(GObjectRef<WebKitURISchemeRequest>::retain(request)) {
        m_requestValue.URL = text(webkit_uri_scheme_request_get_uri(request));
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        m_requestValue.HTTPMethod = method && *method ? method : "GET";
        m_requestValue.allHTTPHeaderFields = headersFrom(webkit_uri_scheme_request_get_http_headers(request));
    }
    ~WebKitSchemeTask() override {
        if (!m_ended)
            didFailWithError(fnd::Error{kURLErrorDomain, kURLErrorCancelled, "the load was not answered"});
    }

    const URLRequest& request() const override { return m_requestValue; }
    void didReceiveResponse(const URLResponse& response) override {
        if (!m_ended) m_response = response;
    }
    void didReceiveData(std::string_view data) override {
        if (!m_ended) m_data.append(data);
    }
    void didFinish() override {
        if (std::exchange(m_ended, true)) return;
        const auto size = static_cast<gint64>(m_data.size());
        GBytes* bytes = g_bytes_new(m_data.data(), m_data.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
        g_object_unref(stream);
        if (m_response) {
            if (m_response->statusCode > 0)
                webkit_uri_scheme_response_set_status(response, static_cast<guint>(m_response->statusCode),
                                                      nullptr);
            if (!m_response->MIMEType.empty()) {
                std::string type = m_response->MIMEType;
                if (!m_response->textEncodingName.empty())
                    type += "; charset=" + m_response->textEncodingName;
                webkit_uri_scheme_response_set_content_type(response, type.c_str());
            }
            if (!m_response->allHeaderFields.empty()) {
                SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
                for (const auto& [name, value] : m_response->allHeaderFields)
                    soup_message_headers_append(headers, name.c_str(), value.c_str());
                webkit_uri_scheme_response_set_http_headers(response, headers);
            }
        }
        webkit_uri_scheme_request_finish_with_response(m_request.get(), response);
        g_object_unref(response);
    }
    void didFailWithError(const fnd::Error& error) override {
        if (std::exchange(m_ended, true)) return;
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

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    auto task = std::make_shared<WebKitSchemeTask>(request);
    WebKitWebView* webView = webkit_uri_scheme_request_get_web_view(request);
    WebKitEngine* engine = webView ? WebKitEngine::fromWebView(webView) : nullptr;
    if (!engine) {
        task->didFailWithError(
            fnd::Error{kURLErrorDomain, kURLErrorUnsupportedURL, "no web view for this load"});
        return;
    }
    const std::string scheme = text(webkit_uri_scheme_request_get_scheme(request));
    guarded("scheme request", [&] { engine->client().engineStartURLSchemeTask(scheme, task); });
}

bool prepareCookieFile(const std::string& file) {
    char* folder = g_path_get_dirname(file.c_str());
    const bool made = g_mkdir_with_parents(folder, 0700) == 0;
    g_free(folder);
    if (!made) return false;
    const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

class WebKitDataStoreBackend : public DataStoreBackend {
public:
    explicit WebKitDataStoreBackend(WebsiteDataStore& store) {
        if (store.isPersistent()) {
            g_mkdir_with_parents(store.dataDirectory().c_str(), 0700);
            g_mkdir_with_parents(store.cacheDirectory().c_str(), 0700);
            m_session = GObjectRef<WebKitNetworkSession>::adopt(
                webkit_network_session_new(store.dataDirectory().c_str(), store.cacheDirectory().c_str()));
            if (prepareCookieFile(store.cookieFile()))
                webkit_cookie_manager_set_persistent_storage(cookieManager(), store.cookieFile().c_str(),
                                                             WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
            else
                log::warn(kArea, "cookies cannot be kept on disk; they last for this run only");
        } else {
            m_session = GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
        }
    }

    const GObjectRef<WebKitNetworkSession>& session() const { return m_session; }

    void getAllCookies(std::function<void(std::vector<HTTPCookie>)> completion) override {
        struct Call {
            GObjectRef<WebKitCookieManager> manager;
            std::function<void(std::vector<HTTPCookie>)> completion;
        };
        auto* call =
            new Call{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion)};
        webkit_cookie_manager_get_all_cookies(
            cookieManager(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> call(static_cast<Call*>(data));
                GError* error = nullptr;
                GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                           result, &error);
                std::vector<HTTPCookie> cookies;
                for (GList* item = list; item; item = item->next)
                    cookies.push_back(cookieFrom(static_cast<SoupCookie*>(item->data)));
                g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
                if (error) {
                    log::warn(kArea, std::string("reading cookies failed: ") + error->message);
                    g_error_free(error);
                }
                guarded("cookies", [&] { call->completion(std::move(cookies)); });
            },
            call);
    }

    void setCookie(const HTTPCookie& cookie, std::function<void()> completion) override {
        if (cookie.name.empty() || cookie.domain.empty()) {
            log::warn(kArea, "a cookie without name or domain was not stored");
            fnd::Scheduler::main().async(std::move(completion));
            return;
        }
        SoupCookie* soup = soupCookieFrom(cookie);
        webkit_cookie_manager_add_cookie(
            cookieManager(), soup, nullptr, &WebKitDataStoreBackend::doneCookie,
            new Done{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion), true});
        soup_cookie_free(soup);
    }

    void deleteCookie(const HTTPCookie& cookie, std::function<void()> completion) override {
        if (cookie.name.empty() || cookie.domain.empty()) {
            fnd::Scheduler::main().async(std::move(completion));
            return;
        }
        SoupCookie* soup = soupCookieFrom(cookie);
        webkit_cookie_manager_delete_cookie(
            cookieManager(), soup, nullptr, &WebKitDataStoreBackend::doneCookie,
            new Done{GObjectRef<WebKitCookieManager>::retain(cookieManager()), std::move(completion), false});
        soup_cookie_free(soup);
    }

    void removeAllData(std::function<void()> completion) override {
        struct Call {
            GObjectRef<WebKitWebsiteDataManager> manager;
            std::function<void()> completion;
        };
        WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(m_session.get());
        auto* call = new Call{GObjectRef<WebKitWebsiteDataManager>::retain(manager), std::move(completion)};
        webkit_website_data_manager_clear(
            manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> call(static_cast<Call*>(data));
                GError* error = nullptr;
                if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                              &error)) {
                    log::warn(kArea,
                              std::string("removing website data failed: ") + (error ? error->message : ""));
                    g_clear_error(&error);
                }
                guarded("website data", [&] { call->completion(); });
            },
            call);
    }

private:
    struct Done {
        GObjectRef<WebKitCookieManager> manager;
        std::function<void()> completion;
        bool adding;
    };
    static void doneCookie(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* error = nullptr;
        const bool ok =
            done->adding
                ? webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error)
                : webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        if (!ok) {
            log::warn(kArea, std::string("changing a cookie failed: ") + (error ? error->message : ""));
            g_clear_error(&error);
        }
        guarded("cookie", [&] { done->completion(); });
    }
    WebKitCookieManager* cookieManager() const {
        return webkit_network_session_get_cookie_manager(m_session.get());
    }

    GObjectRef<WebKitNetworkSession> m_session;
};

// --- Script dialogs ---

// A script panel. Answered while its signal is being handled, it is settled in place; answered
// later, it is kept (referenced) until then, and closed with its defaults when the answer never
// comes.
struct DialogState {
    explicit DialogState(WebKitScriptDialog* d) : dialog(d) {}
    ~DialogState() {
        if (kept) {
            finish();
            webkit_script_dialog_unref(dialog);
        }
    }
    // Called when the signal handler is done with the delegate: keeps the panel open for a later answer.
    static void leaveSignal(const std::shared_ptr<DialogState>& state) {
        state->inSignal = false;
        if (!state->answered && state.use_count() > 1) {
            webkit_script_dialog_ref(state->dialog);
            state->kept = true;
        }
    }
    template <class Apply> void answer(Apply&& apply) {
        if (std::exchange(answered, true)) return;
        apply(dialog);
        if (!inSignal) finish();
    }
    void finish() {
        if (!std::exchange(closed, true)) webkit_script_dialog_close(dialog);
    }
    WebKitScriptDialog* dialog;
    bool inSignal = true;
    bool answered = false;
    bool kept = false;
    bool closed = false;
};

struct HandlerData {
    WebKitEngine* engine;
    std::string name;
};

struct ScriptCall {
    std::weak_ptr<bool> alive;
    ScriptCompletion completion;
    bool functionCall;
};

} // namespace

// --- Errors ---

fnd::Error convertError(const GError* error) {
    if (!error) return fnd::Error{kURLErrorDomain, kURLErrorUnknown, "unknown error"};
    const std::string message = text(error->message);
    if (error->domain == WEBKIT_POLICY_ERROR) return fnd::Error{kWebKitErrorDomain, error->code, message};
    long code = kURLErrorUnknown;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED:
            code = kURLErrorCancelled;
            break;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
            code = kURLErrorFileDoesNotExist;
            break;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
            code = kURLErrorUnsupportedURL;
            break;
        case WEBKIT_NETWORK_ERROR_TRANSPORT:
            code = kURLErrorCannotConnectToHost;
            break;
        default:
            break;
        }
    } else if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CANCELLED:
            code = kURLErrorCancelled;
            break;
        case G_IO_ERROR_TIMED_OUT:
            code = kURLErrorTimedOut;
            break;
        case G_IO_ERROR_CONNECTION_REFUSED:
            code = kURLErrorCannotConnectToHost;
            break;
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            code = kURLErrorNotConnectedToInternet;
            break;
        case G_IO_ERROR_CONNECTION_CLOSED:
            code = kURLErrorNetworkConnectionLost;
            break;
        case G_IO_ERROR_NOT_FOUND:
            code = kURLErrorCannotFindHost;
            break;
        default:
            break;
        }
    } else if (error->domain == G_RESOLVER_ERROR) {
        code = kURLErrorCannotFindHost;
    } else if (error->domain == G_TLS_ERROR) {
        code = kURLErrorServerCertificateUntrusted;
    }
    return fnd::Error{kURLErrorDomain, code, message};
}

// --- Engine ---

WebKitEngine::WebKitEngine(EngineClient& client, const WebViewConfiguration& configuration)
    : m_client(client) {
    ProcessPool& pool = *configuration.processPool;
    auto* poolData = dynamic_cast<PoolData*>(pool.engineData());
    if (!poolData) {
        auto data = std::make_unique<PoolData>();
        data->context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new());
        poolData = data.get();
        pool.setEngineData(std::move(data));
    }
    m_context = poolData->context.copy();
    for (const auto& entry : configuration.urlSchemeHandlers())
        if (poolData->schemes.insert(entry.first).second)
            webkit_web_context_register_uri_scheme(m_context.get(), entry.first.c_str(), onSchemeRequest,
                                                   nullptr, nullptr);

    auto* backend = dynamic_cast<WebKitDataStoreBackend*>(&configuration.websiteDataStore->backend());
    m_session = backend ? backend->session().copy()
                        : GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());

    m_contentManager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    m_settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_media_playback_requires_user_gesture(
        m_settings.get(),
        configuration.mediaTypesRequiringUserActionForPlayback != AudiovisualMediaTypes::None);
    webkit_settings_set_media_playback_allows_inline(m_settings.get(),
                                                     configuration.allowsInlineMediaPlayback);

    m_webView = GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "network-session", m_session.get(),
                     "user-content-manager", m_contentManager.get(), "settings", m_settings.get(), nullptr)));
    g_object_set_data(G_OBJECT(m_webView.get()), kEngineKey, this);
    m_cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());

    GObject* view = G_OBJECT(m_webView.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::is-loading", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(m_webView.get()), "changed",
                     G_CALLBACK(onBackForwardListChanged), this);

    webkit_user_content_manager_register_script_message_handler(m_contentManager.get(), kScrollHandler,
                                                                bridgeWorld());
    m_scrollHandlerId = g_signal_connect_data(
        m_contentManager.get(), (std::string("script-message-received::") + kScrollHandler).c_str(),
        G_CALLBACK(onScriptMessage), new HandlerData{this, kScrollHandler},
        [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags(0));
    userContentDidChange(*configuration.userContentController);
}

WebKitEngine::~WebKitEngine() {
    m_alive.reset();
    g_cancellable_cancel(m_cancellable.get());
    GObject* view = G_OBJECT(m_webView.get());
    g_object_set_data(view, kEngineKey, nullptr);
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_webView.get()), this);
    for (gulong id : m_messageHandlerIds)
        g_signal_handler_disconnect(m_contentManager.get(), id);
    g_signal_handler_disconnect(m_contentManager.get(), m_scrollHandlerId);
    for (const auto& name : m_handlerNames)
        webkit_user_content_manager_unregister_script_message_handler(m_contentManager.get(), name.c_str(),
                                                                      bridgeWorld());
    webkit_web_view_stop_loading(m_webView.get());
    // The widget leaves the screen with its view; a window is told, other parents just lose it.
    GtkWidget* widget = GTK_WIDGET(m_webView.get());
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
        if (GTK_IS_WINDOW(parent))
            gtk_window_set_child(GTK_WINDOW(parent), nullptr);
        else
            gtk_widget_unparent(widget);
    }
}

WebKitEngine* WebKitEngine::fromWebView(WebKitWebView* webView) {
    return static_cast<WebKitEngine*>(g_object_get_data(G_OBJECT(webView), kEngineKey));
}

void WebKitEngine::loadRequest(const URLRequest& request) {
    if (request.HTTPMethod != "GET")
        log::debug(kArea, "the engine loads requests with GET only; method ignored: " + request.HTTPMethod);
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.URL.c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest))
        for (const auto& [name, value] : request.allHTTPHeaderFields)
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    webkit_web_view_load_request(m_webView.get(), uriRequest);
    g_object_unref(uriRequest);
}

void WebKitEngine::loadHTMLString(const std::string& html, const std::string& baseURL) {
    webkit_web_view_load_html(m_webView.get(), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebKitEngine::runScript(bool functionCall, const std::string& source, const fnd::Value& arguments,
                             ScriptCompletion completion) {
    auto* call = new ScriptCall{m_alive, std::move(completion), functionCall};
    auto finished = [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
        GError* error = nullptr;
        WebKitWebView* webView = WEBKIT_WEB_VIEW(object);
        JSCValue* value = call->functionCall
                              ? webkit_web_view_call_async_javascript_function_finish(webView, result, &error)
                              : webkit_web_view_evaluate_javascript_finish(webView, result, &error);
        auto owned = GObjectRef<JSCValue>::adopt(value);
        std::optional<fnd::Result<fnd::Value>> answer;
        if (error) {
            answer.emplace(scriptError(error));
            g_error_free(error);
        } else {
            answer.emplace(valueFrom(value));
        }
        if (!call->alive.lock() || !call->completion) return;
        guarded("script completion", [&] { call->completion(std::move(*answer)); });
    };
    if (functionCall)
        webkit_web_view_call_async_javascript_function(m_webView.get(), source.c_str(), -1,
                                                       variantFrom(arguments), nullptr, nullptr,
                                                       m_cancellable.get(), finished, call);
    else
        webkit_web_view_evaluate_javascript(m_webView.get(), source.c_str(), -1, nullptr, nullptr,
                                            m_cancellable.get(), finished, call);
}

void WebKitEngine::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    runScript(false, script, fnd::Value(), std::move(completion));
}

void WebKitEngine::callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                                       ScriptCompletion completion) {
    runScript(true, functionBody, arguments.is_object() ? arguments : fnd::Value::object(),
              std::move(completion));
}

void WebKitEngine::goBack() {
    webkit_web_view_go_back(m_webView.get());
}
void WebKitEngine::goForward() {
    webkit_web_view_go_forward(m_webView.get());
}

void WebKitEngine::goToBackForwardListItem(std::uint64_t identifier) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_webView.get());
    const auto length = static_cast<int>(webkit_back_forward_list_get_length(list));
    for (int offset = -length; offset <= length; ++offset) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
        if (item && reinterpret_cast<std::uintptr_t>(item) == identifier) {
            webkit_web_view_go_to_back_forward_list_item(m_webView.get(), item);
            return;
        }
    }
}

void WebKitEngine::reload() {
    webkit_web_view_reload(m_webView.get());
}
void WebKitEngine::stopLoading() {
    webkit_web_view_stop_loading(m_webView.get());
}

void WebKitEngine::setCustomUserAgent(const std::string& userAgent) {
    webkit_settings_set_user_agent(m_settings.get(), userAgent.empty() ? nullptr : userAgent.c_str());
}

void WebKitEngine::userContentDidChange(const UserContentController& controller) {
    WebKitUserContentManager* manager = m_contentManager.get();
    webkit_user_content_manager_remove_all_scripts(manager);
    auto add = [&](const std::string& source, bool mainFrameOnly, UserScriptInjectionTime time,
                   ContentWorld world) {
        const auto frames =
            mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
        const auto when = time == UserScriptInjectionTime::AtDocumentStart
                              ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                              : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
        WebKitUserScript* script =
            world == ContentWorld::Bridge
                ? webkit_user_script_new_for_world(source.c_str(), frames, when, bridgeWorld(), nullptr,
                                                   nullptr)
                : webkit_user_script_new(source.c_str(), frames, when, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    };
    add(UserContentController::relayScript(), false, UserScriptInjectionTime::AtDocumentStart,
        ContentWorld::Bridge);
    add(UserContentController::pageRelayScript(), false, UserScriptInjectionTime::AtDocumentStart,
        ContentWorld::Page);
    add(kScrollReporter, true, UserScriptInjectionTime::AtDocumentStart, ContentWorld::Bridge);
    for (const auto& script : controller.userScripts())
        add(script.source, script.forMainFrameOnly, script.injectionTime, script.world);

    const auto names = controller.scriptMessageHandlerNames();
    const std::set<std::string> wanted(names.begin(), names.end());
    if (wanted == m_handlerNames) return;
    for (gulong id : m_messageHandlerIds)
        g_signal_handler_disconnect(manager, id);
    m_messageHandlerIds.clear();
    for (const auto& name : m_handlerNames)
        if (!wanted.count(name))
            webkit_user_content_manager_unregister_script_message_handler(manager, name.c_str(),
                                                                          bridgeWorld());
    for (const auto& name : wanted) {
        if (!m_handlerNames.count(name) && !webkit_user_content_manager_register_script_message_handler(
                                               manager, name.c_str(), bridgeWorld())) {
            log::warn(kArea, "could not register the script message handler " + name);
            continue;
        }
        const std::string signal = "script-message-received::" + name;
        m_messageHandlerIds.push_back(g_signal_connect_data(
            manager, signal.c_str(), G_CALLBACK(onScriptMessage), new HandlerData{this, name},
            [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags(0)));
    }
    m_handlerNames = wanted;
}

void WebKitEngine::setAllowsBackForwardNavigationGestures(bool allows) {
    webkit_settings_set_enable_back_forward_navigation_gestures(m_settings.get(), allows);
}

void WebKitEngine::setContentOffset(ui::Point offset) {
    const std::string script =
        "window.scrollTo(" + std::to_string(offset.x) + "," + std::to_string(offset.y) + ");undefined";
    webkit_web_view_evaluate_javascript(
        m_webView.get(), script.c_str(), -1, nullptr, nullptr, m_cancellable.get(),
        [](GObject* object, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            auto value = GObjectRef<JSCValue>::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error));
            g_clear_error(&error);
        },
        nullptr);
}

std::string WebKitEngine::URL() const {
    return text(webkit_web_view_get_uri(m_webView.get()));
}
std::string WebKitEngine::title() const {
    return text(webkit_web_view_get_title(m_webView.get()));
}
double WebKitEngine::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(m_webView.get());
}
bool WebKitEngine::isLoading() const {
    return webkit_web_view_is_loading(m_webView.get());
}

BackForwardList WebKitEngine::backForwardList() const {
    BackForwardList out;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_webView.get());
    auto convert = [](WebKitBackForwardListItem* item) {
        BackForwardListItem out;
        out.identifier = reinterpret_cast<std::uintptr_t>(item);
        out.URL = text(webkit_back_forward_list_item_get_uri(item));
        out.initialURL = text(webkit_back_forward_list_item_get_original_uri(item));
        out.title = text(webkit_back_forward_list_item_get_title(item));
        return out;
    };
    if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list))
        out.currentItem = convert(current);
    const auto length = static_cast<int>(webkit_back_forward_list_get_length(list));
    for (int offset = -length; offset < 0; ++offset)
        if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset))
            out.backList.push_back(convert(item));
    for (int offset = 1; offset <= length; ++offset)
        if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset))
            out.forwardList.push_back(convert(item));
    return out;
}

// --- Signals ---

gboolean WebKitEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // Held until answered; the answer may come after this signal has returned.
    auto held = std::make_shared<GObjectRef<WebKitPolicyDecision>>(
        GObjectRef<WebKitPolicyDecision>::retain(decision));
    auto answer = [held](bool use) {
        if (use)
            webkit_policy_decision_use(held->get());
        else
            webkit_policy_decision_ignore(held->get());
    };
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        NavigationAction converted =
            actionFrom(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
        DecisionHandler<NavigationActionPolicy> handler(
            [answer](NavigationActionPolicy policy) { answer(policy == NavigationActionPolicy::Allow); },
            NavigationActionPolicy::Cancel);
        guarded("navigation decision",
                [&] { self->m_client.engineDecidePolicyForNavigationAction(converted, std::move(handler)); });
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        NavigationResponse converted = responseFrom(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        // A page the engine cannot show is not shown as text: like the phone's engine, the load is
        // interrupted (kWebKitErrorFrameLoadInterruptedByPolicyChange) even when it was allowed.
        const bool canShow = converted.canShowMIMEType;
        DecisionHandler<NavigationResponsePolicy> handler(
            [answer, canShow](NavigationResponsePolicy policy) {
                answer(policy == NavigationResponsePolicy::Allow && canShow);
            },
            NavigationResponsePolicy::Cancel);
        guarded("response decision", [&] {
            self->m_client.engineDecidePolicyForNavigationResponse(converted, std::move(handler));
        });
        return TRUE;
    }
    }
    return FALSE;
}

void WebKitEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_loadFailed = false;
        guarded("load started", [&] { self->m_client.engineDidStartProvisionalNavigation(); });
        break;
    case WEBKIT_LOAD_REDIRECTED:
        guarded("load redirected", [&] { self->m_client.engineDidReceiveServerRedirect(); });
        break;
    case WEBKIT_LOAD_COMMITTED:
        guarded("load committed", [&] { self->m_client.engineDidCommitNavigation(); });
        break;
    case WEBKIT_LOAD_FINISHED:
        // After load-failed the engine still says FINISHED; the failure was the load's end.
        if (std::exchange(self->m_loadFailed, false)) break;
        guarded("load finished", [&] { self->m_client.engineDidFinishNavigation(); });
        break;
    }
}

gboolean WebKitEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, char*, GError* error,
                                    gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    self->m_loadFailed = true;
    const fnd::Error converted = convertError(error);
    if (converted.domain == kURLErrorDomain && converted.code == kURLErrorCancelled)
        return TRUE; // a cancelled load (stopped, or replaced by another) is silent
    const bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    guarded("load failed", [&] {
        if (provisional)
            self->m_client.engineDidFailProvisionalNavigation(converted);
        else
            self->m_client.engineDidFailNavigation(converted);
    });
    return TRUE; // no engine error page
}

void WebKitEngine::onNotify(GObject*, GParamSpec* pspec, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const std::string name = g_param_spec_get_name(pspec);
    EngineProperty property = EngineProperty::EstimatedProgress;
    if (name == "uri")
        property = EngineProperty::URL;
    else if (name == "title")
        property = EngineProperty::Title;
    else if (name == "is-loading")
        property = EngineProperty::Loading;
    guarded("property change", [&] { self->m_client.engineDidChange(property); });
}

void WebKitEngine::onBackForwardListChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                            gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    guarded("history change", [&] { self->m_client.engineDidChange(EngineProperty::BackForwardList); });
}

gboolean WebKitEngine::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const std::string message = text(webkit_script_dialog_get_message(dialog));
    auto state = std::make_shared<DialogState>(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        guarded("alert", [&] {
            self->m_client.engineRunJavaScriptAlert(message,
                                                    [state] { state->answer([](WebKitScriptDialog*) {}); });
        });
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        guarded("confirm", [&] {
            self->m_client.engineRunJavaScriptConfirm(message, [state](bool confirmed) {
                state->answer(
                    [&](WebKitScriptDialog* d) { webkit_script_dialog_confirm_set_confirmed(d, confirmed); });
            });
        });
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        const std::string defaultText = text(webkit_script_dialog_prompt_get_default_text(dialog));
        guarded("prompt", [&] {
            self->m_client.engineRunJavaScriptTextInput(
                message, defaultText, [state](std::optional<std::string> text) {
                    state->answer([&](WebKitScriptDialog* d) {
                        if (text) webkit_script_dialog_prompt_set_text(d, text->c_str());
                    });
                });
        });
        break;
    }
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
    DialogState::leaveSignal(state);
    return TRUE;
}

GtkWidget* WebKitEngine::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const NavigationAction converted = actionFrom(action, true);
    guarded("new window", [&] { self->m_client.engineCreateWebView(converted); });
    return nullptr; // a new web view, if any, loads the request without an opener
}

void WebKitEngine::onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* handler = static_cast<HandlerData*>(data);
    WebKitEngine* self = handler->engine;
    const std::string name = handler->name; // the handler data may go while the message is handled
    auto envelope = valueFrom(value);
    if (!envelope.ok()) {
        log::warn(kArea, "a script message that is not JSON was dropped: " + name);
        return;
    }
    if (name == kScrollHandler) {
        const fnd::Value& position = *envelope;
        if (position.is_object() && position.value("x", fnd::Value()).is_number() &&
            position.value("y", fnd::Value()).is_number())
            guarded("scroll", [&] {
                self->m_client.engineDidScroll(
                    ui::Point{position["x"].get<double>(), position["y"].get<double>()});
            });
        return;
    }
    guarded("script message", [&] { self->m_client.engineDidReceiveScriptMessage(name, *envelope); });
}

void WebKitEngine::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer) {
    log::warn(kArea, reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web process crashed"
                                                          : "the web process was terminated");
}

// --- Factory ---

std::unique_ptr<Engine> WebKitEngineFactory::createEngine(EngineClient& client,
                                                          const WebViewConfiguration& configuration) {
    return std::make_unique<WebKitEngine>(client, configuration);
}

std::unique_ptr<DataStoreBackend> WebKitEngineFactory::createDataStoreBackend(WebsiteDataStore& store) {
    return std::make_unique<WebKitDataStoreBackend>(store);
}

void installWebKitEngine() {
    Engine::setFactory(std::make_shared<WebKitEngineFactory>());
}

GtkWidget* webKitWidget(const WebView& webView) {
    auto* engine = dynamic_cast<WebKitEngine*>(&webView.engine());
    return engine ? engine->widget() : nullptr;
}

} // namespace portico::gtk
