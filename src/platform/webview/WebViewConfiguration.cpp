/*
 * Builds the settings a web view is made with and keeps its table of custom scheme handlers.
 * Registration and lookup both lower-case the scheme, so "MyApp" and "myapp" share one entry.
 * Registration also turns away malformed names and those the engine serves itself.
 */
#include "platform/webview/WebViewConfiguration.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace portico::webview {

namespace {

// The unsigned char parameter matters: std::tolower has undefined behaviour for negative char
// values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

WebViewConfiguration::WebViewConfiguration()
    : processPool(ProcessPool::defaultPool()), websiteDataStore(WebsiteDataStore::defaultDataStore()),
      userContentController(std::make_shared<UserContentController>()) {}

bool WebViewConfiguration::isEngineHandledScheme(const std::string& urlScheme) {
    static const std::array<const char*, 11> kSchemes = {
        "http", "https", "file", "data", "about", "blob", "ws", "wss", "ftp", "javascript", "webkit"};
    const std::string scheme = lower(urlScheme);
    return std::any_of(kSchemes.begin(), kSchemes.end(), [&](const char* s) { return scheme == s; });
}

// A second handler for a scheme replaces the first; a null handler removes the entry. A refused
// scheme leaves the table unchanged.
void WebViewConfiguration::setURLSchemeHandler(std::shared_ptr<URLSchemeHandler> handler,
                                               const std::string& urlScheme) {
    const std::string scheme = lower(urlScheme);
    // The empty test must come first, as scheme[0] is read next. "my+app2" passes; "2app" fails on
    // its first character.
    bool valid = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                 std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
                     return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                 });
    if (!valid || isEngineHandledScheme(scheme)) {
        log::warn("webview", "refused a URL scheme handler for scheme: " + urlScheme);
        return;
    }
    if (handler)
        m_schemeHandlers[scheme] = std::move(handler);
    else
        m_schemeHandlers.erase(scheme);
}

// Returns null for a scheme without a handler.
std::shared_ptr<URLSchemeHandler>
WebViewConfiguration::urlSchemeHandlerForURLScheme(const std::string& urlScheme) const {
    auto it = m_schemeHandlers.find(lower(urlScheme));
    return it == m_schemeHandlers.end() ? nullptr : it->second;
}

} // namespace portico::webview
