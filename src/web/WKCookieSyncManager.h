// The one process pool that every web view of the application is made with, so that all pages
// share their web-content processes and cookies, and the copy of the application's HTTP cookies
// into a page through a hidden web view after each finished load.
//
// The copy takes only the cookies that belong to the hidden page's address (domain, path, secure
// flag) and never an HttpOnly cookie: the cookies become visible to the page's scripts through
// document.cookie. Each keeps its path, domain and secure flag there, so a Secure cookie never goes
// out over http. `url` is set by no one in the application, so no hidden web view is built and the
// copy does not run unless an address is given.
//
// Threads: main queue only.
#pragma once

#include "platform/net/Cookie.h"
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/ProcessPool.h"
#include "platform/webview/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace portico {

class WKCookieSyncManager : public webview::NavigationDelegate,
                            public std::enable_shared_from_this<WKCookieSyncManager> {
public:
    static std::shared_ptr<WKCookieSyncManager> sharedWKCookieSyncManager();

    // The shared pool, created on first use and never replaced.
    std::shared_ptr<webview::ProcessPool> processPool();

    // The address the hidden web view loads.
    std::string url;
    // The latest hidden web view; each setCookie() replaces it.
    std::shared_ptr<webview::WebView> webView;

    // Loads `url` in a new hidden web view made with the shared pool; when it has finished, the
    // cookie script runs in it. Without an address it does nothing.
    void setCookie();
    void didFinishNavigation(webview::WebView& webView) override;
    // Removes every kind of website data of every site.
    void deleteWebCache();

    // The script: the page functions setCookie, getCookie and delCookie, then one setCookie call
    // per cookie (name, value and its path/domain/secure attributes as exact string literals,
    // 1 day), HttpOnly cookies left out.
    static std::string cookieScript(const std::vector<net::Cookie>& cookies);

private:
    std::shared_ptr<webview::ProcessPool> m_processPool;
};

namespace testing {
// Forgets the shared manager (and its pool and hidden web view).
void resetWKCookieSyncManager();
} // namespace testing

} // namespace portico
