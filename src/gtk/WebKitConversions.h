// Conversions between WebKitGTK's (and libsoup's and JavaScriptCore's) values and the web view API's.
// Main thread only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/webview/HTTPCookie.h"
#include "platform/webview/Navigation.h"
#include "platform/webview/URLRequest.h"

#include <webkit/webkit.h>

#include <string>

namespace portico::gtk {

// The log area of the WebKitGTK engine.
inline constexpr const char* kWebKitLogArea = "webkit";

// A C string from the engine, empty for nullptr.
std::string text(const char* s);

webview::HTTPHeaderFields headersFrom(SoupMessageHeaders* headers);
webview::URLRequest requestFrom(WebKitURIRequest* request);
// A new window's action has no target frame.
webview::NavigationAction actionFrom(WebKitNavigationAction* action, bool newWindow);
webview::NavigationResponse responseFrom(WebKitResponsePolicyDecision* decision);

// A script value as JSON types (undefined and null: a null Value).
fnd::Result<fnd::Value> valueFrom(JSCValue* value);
fnd::Error scriptError(const GError* error);
// A floating GVariant for function arguments; text is made valid UTF-8.
GVariant* variantFrom(const fnd::Value& value);

webview::HTTPCookie cookieFrom(SoupCookie* cookie);
// The caller frees the result with soup_cookie_free.
SoupCookie* soupCookieFrom(const webview::HTTPCookie& cookie);

// Converts an engine error to the phone platform's domains and codes (cancellations: kURLErrorCancelled).
fnd::Error convertError(const GError* error);

} // namespace portico::gtk
