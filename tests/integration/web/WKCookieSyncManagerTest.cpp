// The cookie copy into a page served by a loopback server, on the real engine: HttpOnly cookies stay
// out of document.cookie.
#include "web/WKCookieSyncManager.h"
#include "helpers/PorticoTest.h"
#include "platform/net/CookieJar.h"
#include "platform/webview/URLRequest.h"
#include "platform/webview/WebView.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace portico {
namespace {

class WKCookieSyncManagerTest : public portico::testing::PorticoTest {};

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
            std::optional<std::string> read;
            hidden->evaluateJavaScript("document.cookie", [&](fnd::Result<fnd::Value> r) {
                read = r.ok() && r.value().is_string() ? r.value().get<std::string>() : std::string();
            });
            support::spinUntil([&] { return read.has_value(); }, std::chrono::seconds(5));
            cookies = read.value_or("");
            return cookies.find("visible=") != std::string::npos;
        },
        std::chrono::seconds(20)))
        << cookies;
    EXPECT_EQ(cookies.find("hidden"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("foreign"), std::string::npos) << cookies;
}

} // namespace
} // namespace portico
