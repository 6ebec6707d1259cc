#include "core/UserManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/CookieJar.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

webview::HTTPCookie cookie(std::string name, std::string value, std::string domain, bool httpOnly = false) {
    webview::HTTPCookie c;
    c.name = std::move(name);
    c.value = std::move(value);
    c.domain = std::move(domain);
    c.HTTPOnly = httpOnly;
    return c;
}

class UserManagerTest : public portico::testing::PorticoTest {};

TEST_F(UserManagerTest, SiteCookiesGiveOnePairPerNameAndStayWithTheirHosts) {
    fnd::testing::ScopedVirtualScheduler sched;
    auto& user = UserManager::shareInstance();
    EXPECT_EQ(user.cookieString(), "");

    user.setSiteCookies({cookie("sid", "a", "shop.example.com"), cookie("sid", "b", ".other.org"),
                         cookie("lang", "zh", ".example.com", true)});
    EXPECT_EQ(user.cookieString(), "lang=zh;sid=b;");

    auto& jar = net::CookieJar::shared();
    EXPECT_EQ(jar.cookieHeaderForUrl("http://shop.example.com/"), "sid=a; lang=zh");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://m.example.com/"), "lang=zh");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://www.other.org/"), "sid=b");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://evil.com/"), "");
    EXPECT_TRUE(jar.cookiesForUrl("http://m.example.com/").front().httpOnly);
}

} // namespace
} // namespace portico
