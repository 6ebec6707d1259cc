// The cookie copy into a page served by a loopback server, on the real engine: HttpOnly cookies stay
// out of document.cookie.
#include "web/WKCookieSyncManager.h"
#include "helpers/PorticoTest.h"
#include "platform/net/CookieJar.h"
#include "platform/webview/URLRequest.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewConfiguration.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace portico {
namespace {

class WKCookieSyncManagerTest : public portico::testing::PorticoTest {};

// The page's document.cookie; empty when the script did not answer.
std::string documentCookie(webview::WebView& view) {
    auto read = support::awaitAnswer<fnd::Result<fnd::Value>>(
        [&](auto done) { view.evaluateJavaScript("document.cookie", done); }, std::chrono::seconds(5));
    return read && read->ok() && (*read)->is_string() ? (*read)->get<std::string>() : std::string();
}

TEST_F(WKCookieSyncManagerTest, CookieCopyReachesThePageWithoutHttpOnlyCookies) {
    support::LoopbackServer server;
    server.serve("/blank.html", "<html><body>blank</body></html>");
    ASSERT_TRUE(server.start());
    auto& jar = net::CookieJar::shared();
    ASSERT_TRUE(jar.setCookieFromHeader(server.url("/"), "visible=a'b"));
    ASSERT_TRUE(jar.setCookieFromHeader(server.url("/"), "hidden=secret; HttpOnly"));
    ASSERT_TRUE(jar.setCookieFromHeader("http://other.example.org/", "foreign=x"));

    auto manager = WKCookieSyncManager::sharedWKCookieSyncManager();
    manager->url = server.url("/blank.html");
    manager->setCookie();
    auto hidden = manager->webView;
    ASSERT_TRUE(hidden);

    // The copy runs once the hidden page has finished; read document.cookie until it shows up.
    std::string cookies;
    ASSERT_TRUE(support::spinUntil(
        [&] {
            cookies = documentCookie(*hidden);
            return cookies.find("visible=") != std::string::npos;
        },
        std::chrono::seconds(20)))
        << cookies;
    EXPECT_EQ(cookies.find("hidden"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("foreign"), std::string::npos) << cookies;
}

// Reads document.cookie of the web view until `done` holds for it (or the time runs out).
std::string cookiesOnceTheyShow(webview::WebView& view, const std::function<bool(const std::string&)>& done) {
    std::string cookies;
    support::spinUntil(
        [&] {
            cookies = documentCookie(view);
            return done(cookies);
        },
        std::chrono::seconds(20));
    return cookies;
}

TEST(NetIntegrationTest, CopiedCookiesKeepTheirPath) {
    support::LoopbackServer server;
    server.serve("/deep/blank.html", "<html><body>deep</body></html>");
    server.serve("/blank.html", "<html><body>top</body></html>");
    ASSERT_TRUE(server.start());
    net::testing::resetCookieJar();
    auto& jar = net::CookieJar::shared();
    // Set for the whole site, copied in from a page further down: it must stay the whole site's.
    ASSERT_TRUE(jar.setCookieFromHeader(server.url("/"), "wide=1; Path=/"));
    ASSERT_TRUE(jar.setCookieFromHeader(server.url("/deep/"), "deep=2; Path=/deep"));

    testing::resetWKCookieSyncManager();
    auto manager = WKCookieSyncManager::sharedWKCookieSyncManager();
    manager->url = server.url("/deep/blank.html");
    manager->setCookie();
    auto hidden = manager->webView;
    ASSERT_TRUE(hidden);
    const std::string copied = cookiesOnceTheyShow(
        *hidden, [](const std::string& c) { return c.find("deep=") != std::string::npos; });
    ASSERT_NE(copied.find("wide=1"), std::string::npos) << copied;

    // Another view of the same store, which copies nothing itself, reads them at the top.
    webview::WebViewConfiguration configuration;
    configuration.processPool = manager->processPool();
    auto reader = std::make_shared<webview::WebView>(ui::Rect{}, configuration);
    reader->loadRequest(webview::URLRequest(server.url("/blank.html")));
    const std::string atTop = cookiesOnceTheyShow(*reader, [&](const std::string&) {
        return reader->URL() == server.url("/blank.html") && !reader->isLoading();
    });
    EXPECT_NE(atTop.find("wide=1"), std::string::npos) << atTop;
    EXPECT_EQ(atTop.find("deep="), std::string::npos) << atTop;

    testing::resetWKCookieSyncManager();
    net::testing::resetCookieJar();
}

} // namespace
} // namespace portico
