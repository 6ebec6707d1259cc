#include "web/WKCookieSyncManager.h"

#include "platform/foundation/Log.h"
#include "platform/net/CookieJar.h"
#include "platform/webview/ScriptLiteral.h"
#include "platform/webview/URLRequest.h"
#include "platform/webview/WebViewConfiguration.h"
#include "platform/webview/WebsiteDataStore.h"

namespace portico {

namespace {

constexpr std::string_view kLogArea = "WKCookieSyncManager";

std::shared_ptr<WKCookieSyncManager> g_manager;

constexpr const char* kCookieFunctions =
    "function setCookie(name,value,expires,attributes){var exp=new Date();"
    "exp.setTime(exp.getTime()+expires*24*60*60*1000);"
    "document.cookie=name+\"=\"+escape(value)+\";expires=\"+exp.toGMTString()+(attributes||\"\");}"
    "function getCookie(name){var arr,reg=new RegExp(\"(^| )\"+name+\"=([^;]*)(;|$)\");"
    "if(arr=document.cookie.match(reg)){return unescape(arr[2]);}else{return null;}}"
    "function delCookie(name){var exp=new Date();exp.setTime(exp.getTime()-1);"
    "var "
    "cval=getCookie(name);if(cval!=null){document.cookie=name+\"=\"+cval+\";expires=\"+exp.toGMTString();}}";

// The cookie keeps where it was set to go: its path, its domain (a host-only cookie stays
// host-only) and its secure flag.
std::string cookieAttributes(const net::Cookie& cookie) {
    std::string attributes = ";path=" + cookie.path;
    if (!cookie.hostOnly) attributes += ";domain=" + cookie.domain;
    if (cookie.secure) attributes += ";secure";
    return attributes;
}

} // namespace

std::shared_ptr<WKCookieSyncManager> WKCookieSyncManager::sharedWKCookieSyncManager() {
    if (!g_manager) {
        g_manager = std::make_shared<WKCookieSyncManager>();
    }
    return g_manager;
}

std::shared_ptr<webview::ProcessPool> WKCookieSyncManager::processPool() {
    if (!m_processPool) {
        m_processPool = webview::ProcessPool::defaultPool();
    }
    return m_processPool;
}

std::string WKCookieSyncManager::cookieScript(const std::vector<net::Cookie>& cookies) {
    std::string script = kCookieFunctions;
    for (const auto& cookie : cookies) {
        if (cookie.httpOnly) {
            continue; // scripts must never see it
        }
        script += "setCookie(" + webview::javaScriptStringLiteral(cookie.name) + "," +
                  webview::javaScriptStringLiteral(cookie.value) + ",1," +
                  webview::javaScriptStringLiteral(cookieAttributes(cookie)) + ");";
    }
    return script;
}

void WKCookieSyncManager::setCookie() {
    // Without an address the hidden web view would load nothing and take no cookies: none is built
    // (this runs after every finished load of every page).
    if (url.empty()) return;
    webview::WebViewConfiguration configuration;
    configuration.processPool = processPool();
    webView = std::make_shared<webview::WebView>(ui::Rect{}, configuration);
    webView->setNavigationDelegate(weak_from_this());
    webView->loadRequest(webview::URLRequest(url));
}

void WKCookieSyncManager::didFinishNavigation(webview::WebView& finished) {
    // Only the cookies of the page that finished go into it.
    std::string address = finished.URL().empty() ? url : finished.URL();
    finished.evaluateJavaScript(cookieScript(net::CookieJar::shared().cookiesForUrl(address)));
}

void WKCookieSyncManager::deleteWebCache() {
    webview::WebsiteDataStore::defaultDataStore()->removeAllData(
        [] { log::debug(kLogArea, "website data deleted"); });
}

namespace testing {
void resetWKCookieSyncManager() {
    g_manager.reset();
}
} // namespace testing

} // namespace portico
