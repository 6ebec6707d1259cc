/*
 * Converts values of WebKitGTK, libsoup, JavaScriptCore and GLib into the platform's own types,
 * and turns cookies and JSON-like values back into engine objects. No state is kept between calls,
 * and strings are copied, so results do not depend on the engine object staying alive. Navigation
 * actions are built from the request conversion, which in turn uses the header conversion; a null
 * input to these gives a default result, not a failure. Script results travel as JSON text, while
 * values for the engine become nested GVariants.
 */
#include "gtk/WebKitConversions.h"

#include "platform/foundation/Utf8.h"
#include "platform/webview/LoadError.h"

#include <optional>

namespace portico::gtk {

using namespace portico::webview;

// Building a std::string from null is undefined, so null becomes empty here; callers cannot tell
// the two apart afterwards.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

HTTPHeaderFields headersFrom(SoupMessageHeaders* headers) {
    HTTPHeaderFields out;
    if (!headers) return out;
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, headers);
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        auto [it, inserted] = out.emplace(text(name), text(value));
        // emplace leaves an existing entry alone and returns it, so a repeated header is joined in
        // order of arrival: "a" and then "b" under one name give "a, b".
        if (!inserted) it->second += ", " + text(value);
    }
    return out;
}

URLRequest requestFrom(WebKitURIRequest* request) {
    URLRequest out;
    if (!request) return out;
    out.URL = text(webkit_uri_request_get_uri(request));
    const char* method = webkit_uri_request_get_http_method(request);
    // A missing or empty method counts as GET.
    out.HTTPMethod = method && *method ? method : "GET";
    out.allHTTPHeaderFields = headersFrom(webkit_uri_request_get_http_headers(request));
    return out;
}

namespace {

// There is no default label, so the compiler can warn about an unhandled enumerator; a value
// unknown here still ends as Other.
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

// A GVariant text is a C string of UTF-8: a NUL would cut the rest off, so it reads as U+FFFD, like
// a broken byte.
std::string variantText(std::string_view s) {
    // Broken bytes are repaired first, then each NUL is replaced. The replacement contains no NUL,
    // so searching again from the same place moves on: "a", NUL, "b" ends as five bytes.
    std::string out = fnd::validUTF8(s);
    for (std::size_t at = out.find('\0'); at != std::string::npos; at = out.find('\0', at))
        out.replace(at, 1, "\xEF\xBF\xBD");
    return out;
}

// Whole seconds and microseconds are joined into one number, so 10 s and 500000 µs give 10.5. No
// date gives no value, which for a cookie means it has no expiry.
std::optional<double> unixTime(GDateTime* date) {
    if (!date) return std::nullopt;
    return static_cast<double>(g_date_time_to_unix(date)) + g_date_time_get_microsecond(date) / 1e6;
}

} // namespace

NavigationAction actionFrom(WebKitNavigationAction* action, bool newWindow) {
    NavigationAction out;
    if (!action) return out;
    out.request = requestFrom(webkit_navigation_action_get_request(action));
    out.navigationType = typeFrom(webkit_navigation_action_get_navigation_type(action));
    out.isUserGesture = webkit_navigation_action_is_user_gesture(action);
    out.isRedirect = webkit_navigation_action_is_redirect(action);
    // For a new window, targetFrame keeps its default, as no existing frame is the target.
    if (!newWindow) {
        // WebKitGTK does not say which frame a navigation targets: a named frame is not the main one,
        // and of any other nothing is known.
        FrameInfo frame;
        frame.name = text(webkit_navigation_action_get_frame_name(action));
        frame.isMainFrame = false;
        // isMainFrame is false in both cases, so it means something only when this flag is true: a
        // frame named "ads" is known not to be the main one, an empty name leaves it open.
        frame.isMainFrameKnown = !frame.name.empty();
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
        // The engine reports 0 when it does not know the length, which becomes -1. A body declared
        // as empty therefore reads as unknown too.
        out.response.expectedContentLength = length ? static_cast<std::int64_t>(length) : -1;
        out.response.allHeaderFields = headersFrom(webkit_uri_response_get_http_headers(response));
    }
    // These two come from the decision itself, so they are filled in even without a response.
    out.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    out.canShowMIMEType = webkit_response_policy_decision_is_mime_type_supported(decision);
    return out;
}

// Undefined and null both become a null value. The rest goes through JSON and takes its rules: a
// Date arrives as a string, and a bare function has no JSON form and ends as an error.
fnd::Result<fnd::Value> valueFrom(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return fnd::Value();
    char* json = jsc_value_to_json(value, 0);
    // Serialising can throw, for instance on an object that contains itself. The exception is
    // cleared so that it does not linger in the context.
    if (JSCContext* context = jsc_value_get_context(value)) jsc_context_clear_exception(context);
    if (!json)
        return fnd::Error{kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                          "unsupported result type"};
    // Parsing without exceptions marks bad input as discarded, which is checked once the C string
    // has been freed.
    fnd::Value parsed = fnd::Value::parse(json, nullptr, false);
    g_free(json);
    if (parsed.is_discarded())
        return fnd::Error{kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                          "unsupported result type"};
    return parsed;
}

// The error must not be null, as its fields are read directly. Cancellation is tested first
// because it says nothing about the script; an error not singled out here counts as a script
// exception.
fnd::Error scriptError(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return fnd::Error{kWKErrorDomain, kWKErrorWebViewInvalidated, "the web view went away"};
    long code = kWKErrorJavaScriptExceptionOccurred;
    if (error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)
        code = kWKErrorJavaScriptResultTypeIsUnsupported;
    return fnd::Error{kWKErrorDomain, code, text(error->message)};
}

// Returns a floating reference, which a container or the receiving call sinks. Arrays and objects
// recurse, and the builder takes over each child's floating reference.
GVariant* variantFrom(const fnd::Value& value) {
    switch (value.type()) {
    case fnd::Value::value_t::string:
        return g_variant_new_string(variantText(value.get_ref<const std::string&>()).c_str());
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
        // Elements are boxed as variants so that one array can mix types: [true, "a"] holds a
        // boolean and a string. The explicit type also lets an empty array be built.
        g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
        for (const auto& item : value)
            g_variant_builder_add(&builder, "v", variantFrom(item));
        return g_variant_builder_end(&builder);
    }
    case fnd::Value::value_t::object: {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        for (const auto& [key, item] : value.items())
            g_variant_builder_add(&builder, "{sv}", variantText(key).c_str(), variantFrom(item));
        return g_variant_builder_end(&builder);
    }
    default:
        // null and anything else: an empty maybe, which the engine hands to the page as null.
        return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
    }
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

// The caller owns the new cookie and frees it with soup_cookie_free. An age of -1 makes it a
// session cookie, which stays so unless an expiry date is set below.
SoupCookie* soupCookieFrom(const HTTPCookie& cookie) {
    SoupCookie* out = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                      cookie.path.empty() ? "/" : cookie.path.c_str(), -1);
    soup_cookie_set_secure(out, cookie.secure);
    soup_cookie_set_http_only(out, cookie.HTTPOnly);
    if (cookie.expiresDate) {
        // The fraction of a second is dropped here, so 10.5 becomes 10 and a round trip through
        // cookieFrom() is exact only to the second.
        GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(*cookie.expiresDate));
        soup_cookie_set_expires(out, date);
        g_date_time_unref(date);
    }
    return out;
}

// The error domain is passed on as its name, not its quark, since quark numbers differ from run to
// run. Unlike scriptError(), this accepts null and reports an unknown error.
fnd::Error convertError(const GError* error) {
    if (!error) return fnd::Error{kURLErrorDomain, kURLErrorUnknown, "unknown error"};
    return loadErrorFromEngine(text(g_quark_to_string(error->domain)), error->code, text(error->message));
}

} // namespace portico::gtk
