// The one URL parser reads tricky addresses as browsers do, so the host we check is the host that
// is fetched.
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace portico::fnd {
namespace {

TEST(UrlParserTest, TrickyAddressesReadAsBrowsersReadThem) {
    struct Case {
        const char* text;
        const char* written; // the address written back; nullptr: refused
        const char* host = "";
        const char* tail = ""; // as written, after the host
    };
    const std::vector<Case> cases = {
        // A backslash ends the host in http(s): the user part is not where it seems.
        {"http://evil.test\\@example.com/", "http://evil.test/@example.com/", "evil.test", "\\@example.com/"},
        {"http://shop.example.com@evil.test/", "http://shop.example.com@evil.test/", "evil.test", "/"},
        {"https://user:pw@Example.COM:8443/a?b#c", "https://user:pw@example.com:8443/a?b#c", "example.com",
         ":8443/a?b#c"},
        {"http:\\\\evil.test\\x", "http://evil.test/x", "evil.test", "\\x"},
        {"http:///example.com/", "http://example.com/", "example.com", "/"},
        // IPv6, IPv4 in its other forms.
        {"http://[::1]:8080/x", "http://[::1]:8080/x", "::1", ":8080/x"},
        {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/", "::1", "/"},
        {"http://[FE80::1%25eth0]/", nullptr},
        {"http://[::1/", nullptr},
        {"http://0x7f.1/", "http://127.0.0.1/", "127.0.0.1", "/"},
        {"http://2130706433/", "http://127.0.0.1/", "127.0.0.1", "/"},
        {"http://1.2.3.4.5/", nullptr},
        {"http://08/", nullptr},
        // Names: trailing dot, IDNA, upper case, percent-encoded.
        {"https://shop.example.com./", "https://shop.example.com./", "shop.example.com.", "/"},
        {"http://例子.测试/页", "http://xn--fsqu00a.xn--0zwm56d/%E9%A1%B5", "xn--fsqu00a.xn--0zwm56d", "/页"},
        {"http://ＥＸＡＭＰＬＥ.com/", "http://example.com/", "example.com", "/"},
        {"HTTP://Example.COM", "http://example.com/", "example.com", ""},
        {"http://%65vil.test/", "http://evil.test/", "evil.test", "/"},
        {"https://evil.test%3A.example.com/", nullptr},
        {"http://evil.test%2F.example.com/", nullptr},
        {"http://a b.com/", nullptr},
        {"http://a<b.com/", nullptr},
        {"http://xn--a.com/", nullptr},
        // Ports: the scheme's default is dropped, but the tail keeps what was written.
        {"https://example.com:443/", "https://example.com/", "example.com", ":443/"},
        {"http://example.com:80", "http://example.com/", "example.com", ":80"},
        {"http://example.com:99999/", nullptr},
        {"http://example.com:8a/", nullptr},
        // Empty hosts.
        {"http://", nullptr},
        {"http://:80/", nullptr},
        {"http://user@/", nullptr},
        // Paths: dot segments, blanks and line breaks.
        {"http://a/b/./c/../d", "http://a/b/d", "a", "/b/./c/../d"},
        {"http://a/%2e%2E/x", "http://a/x", "a", "/%2e%2E/x"},
        {" \thttp://a.com/x y\n", "http://a.com/x%20y", "a.com", "/x y"},
        {"http://a.com/%zz", "http://a.com/%zz", "a.com", "/%zz"},
        // file: forms.
        {"file:///etc/passwd", "file:///etc/passwd", "", "/etc/passwd"},
        {"file://localhost/etc/passwd", "file:///etc/passwd", "", "/etc/passwd"},
        {"file:/etc/passwd", "file:///etc/passwd"},
        {"FILE:///a/b/../../../etc/x", "file:///etc/x", "", "/a/b/../../../etc/x"},
        {"file:///a/%2e%2e/b%20c", "file:///b%20c", "", "/a/%2e%2e/b%20c"},
        {"file://server/share", "file://server/share", "server", "/share"},
        // Other schemes keep their host as written.
        {"portico-resource://bundle/a%20b.html?x", "portico-resource://bundle/a%20b.html?x", "bundle",
         "/a%20b.html?x"},
        {"tel:10086", "tel:10086"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"mailto:某人@例子.测试", "mailto:%E6%9F%90%E4%BA%BA@%E4%BE%8B%E5%AD%90.%E6%B5%8B%E8%AF%95"},
        {"/relative/path", nullptr},
        {"1http://a/", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        if (!c.written) {
            EXPECT_FALSE(url) << url->toString();
            continue;
        }
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), c.written);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->tailAsWritten, c.tail);
        // What is written back reads the same.
        auto again = Url::parse(url->toString());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->toString(), c.written);
    }
}

TEST(UrlParserTest, PortsAndSchemes) {
    auto plain = Url::parse("http://a.example/");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, -1);
    EXPECT_EQ(plain->effectivePort(), 80);
    auto own = Url::parse("https://a.example:8443/");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->effectivePort(), 8443);
    EXPECT_TRUE(own->isSecure());
    auto other = Url::parse("portico-resource://bundle/x");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isSpecial());
    EXPECT_EQ(other->effectivePort(), -1);
}

TEST(UrlParserTest, ReferencesResolveAgainstABase) {
    const std::string base = "https://a.example.com/dir/page.html?q#f";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"other.html", "https://a.example.com/dir/other.html"},
        {"../../up", "https://a.example.com/up"},
        {"/root", "https://a.example.com/root"},
        {"//b.example.com/x", "https://b.example.com/x"},
        {"\\\\evil.test/x", "https://evil.test/x"},
        {"?z", "https://a.example.com/dir/page.html?z"},
        {"#g", "https://a.example.com/dir/page.html?q#g"},
        {"", "https://a.example.com/dir/page.html?q"},
        {"https:rel", "https://a.example.com/dir/rel"},
        {"HTTP://C.example.com", "http://c.example.com/"},
        {"tel:1", "tel:1"},
    };
    for (const auto& [reference, resolved] : cases)
        EXPECT_EQ(resolveUrl(base, reference), std::optional<std::string>(resolved)) << reference;
    EXPECT_EQ(resolveUrl(base, "http://a:b/"), std::nullopt);
    EXPECT_EQ(resolveUrl("tel:1", "x"), std::nullopt);
    EXPECT_EQ(resolveUrl("file:///a/b.html", "c.html"), std::optional<std::string>("file:///a/c.html"));
}

// A log line tells scheme and host of an address from outside and nothing that may carry a secret.
TEST(UrlParserTest, AnAddressForTheLogKeepsOnlySchemeAndHost) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://shop.example.com/pay?token=s3cret#s3cret", "https://shop.example.com"},
        {"https://user:s3cret@shop.example.com:8443/s3cret", "https://shop.example.com"},
        {"porticodemo://url=https://shop.example.com/?token=s3cret", "porticodemo://url=https"},
        {"mailto:someone@example.com?subject=s3cret", "mailto:"},
        {"not an address s3cret", "an address of no known form"},
        {"", "an address of no known form"},
    };
    for (const auto& [address, logged] : cases)
        EXPECT_EQ(addressForLog(address), logged) << address;
}

} // namespace
} // namespace portico::fnd
