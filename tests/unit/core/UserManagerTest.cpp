/*
 * Checks how cookies from the web page are passed on to UserManager and the native cookie jar.
 * setSiteCookies() takes the page's current set: cookieString() then gives one pair per name
 * across hosts, while the jar keeps domains apart and picks by address. A later call replaces the
 * earlier set, so cookies that are gone from the page go from the jar too.
 */
#include "core/UserManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/CookieJar.h"
#include "settings/GetPlist.h"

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

    // The two "sid" cookies belong to different hosts. The flat string has room for one and takes
    // the later, "b"; the jar keeps both.
    user.setSiteCookies({cookie("sid", "a", "shop.example.com"), cookie("sid", "b", ".other.org"),
                         cookie("lang", "zh", ".example.com", true)});
    EXPECT_EQ(user.cookieString(), "lang=zh;sid=b;");

    auto& jar = net::CookieJar::shared();
    EXPECT_EQ(jar.cookieHeaderForUrl("http://shop.example.com/"), "sid=a; lang=zh");
    // "sid" was set for shop.example.com without a leading dot, so a sibling host does not get it;
    // ".example.com" covers both.
    EXPECT_EQ(jar.cookieHeaderForUrl("http://m.example.com/"), "lang=zh");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://www.other.org/"), "sid=b");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://evil.com/"), "");
    EXPECT_TRUE(jar.cookiesForUrl("http://m.example.com/").front().httpOnly);
}

TEST_F(UserManagerTest, ASignOutInThePageSignsTheHelperOutToo) {
    fnd::testing::ScopedVirtualScheduler sched;
    portico::testing::installSettings({{"MainUrl", "https://shop.example.com/"}});
    auto& jar = net::CookieJar::shared();
    auto& user = UserManager::shareInstance();
    user.setSiteCookies({cookie("sid", "a", "shop.example.com"), cookie("lang", "zh", ".example.com"),
                         cookie("ad", "1", "ads.other.org")});
    EXPECT_EQ(jar.cookieHeaderForUrl("http://shop.example.com/"), "sid=a; lang=zh");

    // The page signed out: the engine's store no longer has "sid" nor the parent domain's cookie.
    user.setSiteCookies({cookie("ad", "1", "ads.other.org")});
    // Both cookies are gone, the parent domain's included. Merging the new set into the old one
    // would have kept the session alive in native requests.
    EXPECT_EQ(jar.cookieHeaderForUrl("http://shop.example.com/"), "");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://ads.other.org/"), "ad=1");
    EXPECT_EQ(user.cookieString(), "ad=1;");
}

} // namespace
} // namespace portico
