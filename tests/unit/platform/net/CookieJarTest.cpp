#include "platform/net/CookieJar.h"

#include <gtest/gtest.h>

namespace portico::net {
namespace {

constexpr double kNow = 1'700'000'000; // 2023-11-14

struct ParseCase {
    const char* header;
    const char* url;
    bool accepted;
    const char* domain;
    const char* path;
    bool hostOnly;
    bool secure;
    bool httpOnly;
    std::optional<double> expires;
};

TEST(CookieTest, ParsesSetCookieHeaders) {
    const ParseCase cases[] = {
        {"sid=abc", "http://shop.example.com/a/b", true, "shop.example.com", "/a", true, false, false,
         std::nullopt},
        {"sid=abc; Path=/; Domain=.example.com", "http://shop.example.com/", true, "example.com", "/", false,
         false, false, std::nullopt},
        {"sid=abc; domain=other.com", "http://shop.example.com/", false},
        {"sid=abc; domain=hop.example.com", "http://shop.example.com/", false},
        {"sid=abc; Secure; HttpOnly", "https://shop.example.com/x", true, "shop.example.com", "/", true, true,
         true, std::nullopt},
        {"sid=abc; Secure", "http://shop.example.com/", false},
        {"sid=abc; Max-Age=60", "http://a.com/", true, "a.com", "/", true, false, false, kNow + 60},
        {"sid=abc; Expires=Wed, 21 Oct 2015 07:28:00 GMT", "http://a.com/", true, "a.com", "/", true, false,
         false, 1445412480.0},
        {"sid=abc; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=10", "http://a.com/", true, "a.com", "/",
         true, false, false, kNow + 10},
        {"sid=abc; path=relative", "http://a.com/p/q", true, "a.com", "/p", true, false, false, std::nullopt},
        {"sid=abc; domain=127.0.0.1", "http://127.0.0.1/", true, "127.0.0.1", "/", true, false, false,
         std::nullopt},
        {"=abc", "http://a.com/", false},
        {"novalue", "http://a.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto url = fnd::Url::parse(c.url);
        ASSERT_TRUE(url);
        auto cookie = parseSetCookie(c.header, *url, kNow);
        ASSERT_EQ(cookie.has_value(), c.accepted);
        if (!cookie) {
            continue;
        }
        EXPECT_EQ(cookie->name, "sid");
        EXPECT_EQ(cookie->value, "abc");
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->path, c.path);
        EXPECT_EQ(cookie->hostOnly, c.hostOnly);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->httpOnly, c.httpOnly);
        EXPECT_EQ(cookie->expires, c.expires);
    }
}

TEST(CookieTest, JarSendsCookiesOnlyWhereTheyBelong) {
    double now = kNow;
    CookieJar jar([&] { return now; });
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/", "wide=1; Domain=example.com"));
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/", "host=2"));
    ASSERT_TRUE(jar.setCookieFromHeader("https://www.example.com/", "safe=3; Secure"));
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/shop/cart", "deep=4; Path=/shop"));
    ASSERT_TRUE(jar.setCookieFromHeader("http://other.org/", "foreign=5"));
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/", "brief=6; Max-Age=5"));

    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/", "wide=1; host=2; brief=6"},
        {"https://www.example.com/", "wide=1; host=2; safe=3; brief=6"},
        {"http://www.example.com/shop/x", "deep=4; wide=1; host=2; brief=6"},
        {"http://www.example.com/shopping", "wide=1; host=2; brief=6"},
        {"http://api.example.com/", "wide=1"},
        {"http://example.com/", "wide=1"},
        {"http://notexample.com/", ""},
        {"http://other.org/", "foreign=5"},
        {"http://sub.other.org/", ""},
        {"ftp://www.example.com/", ""},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(jar.cookieHeaderForUrl(url), expected) << url;
    }

    now += 10; // "brief" has expired
    EXPECT_EQ(jar.cookieHeaderForUrl("http://www.example.com/"), "wide=1; host=2");
    // Replacing keeps one cookie per name, domain and path; an expired one deletes it.
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/", "host=7"));
    EXPECT_EQ(jar.cookieHeaderForUrl("http://www.example.com/"), "wide=1; host=7");
    ASSERT_TRUE(jar.setCookieFromHeader("http://www.example.com/", "host=; Max-Age=0"));
    EXPECT_EQ(jar.cookieHeaderForUrl("http://www.example.com/"), "wide=1");
    EXPECT_EQ(jar.allCookies().size(), 4u);
}

TEST(CookieTest, PublicSuffixesNameNoCookieDomain) {
    CookieJar jar([] { return kNow; });
    // Set by one site for every site under the suffix: refused.
    EXPECT_FALSE(jar.setCookieFromHeader("https://evil.com/", "a=1; Domain=com"));
    EXPECT_FALSE(jar.setCookieFromHeader("https://evil.co.uk/", "b=2; Domain=.CO.UK"));
    EXPECT_FALSE(jar.setCookieFromHeader("https://evil.github.io/", "c=3; Domain=github.io"));
    // A registrable domain is fine, and so is a host-only cookie of a host that is itself a suffix.
    EXPECT_TRUE(jar.setCookieFromHeader("https://www.shop.co.uk/", "d=4; Domain=shop.co.uk"));
    EXPECT_TRUE(jar.setCookieFromHeader("https://github.io/", "e=5; Domain=github.io"));
    EXPECT_TRUE(jar.setCookieFromHeader("https://github.io/", "f=6"));

    const std::pair<const char*, const char*> cases[] = {
        {"https://customer.com/", ""},       {"https://customer.co.uk/", ""},
        {"https://m.shop.co.uk/", "d=4"},    {"https://github.io/", "e=5; f=6"},
        {"https://customer.github.io/", ""},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(jar.cookieHeaderForUrl(url), expected) << url;
}

TEST(CookieTest, CookieDates) {
    EXPECT_EQ(parseCookieDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseCookieDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777.0);
    EXPECT_EQ(parseCookieDate("Sun Nov  6 08:49:37 1994"), 784111777.0);
    EXPECT_FALSE(parseCookieDate("yesterday"));
    EXPECT_FALSE(parseCookieDate("Sun, 32 Nov 1994 08:49:37 GMT"));
}

} // namespace
} // namespace portico::net
