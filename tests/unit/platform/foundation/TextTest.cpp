#include "platform/foundation/Gbk.h"
#include "platform/foundation/Idna.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace portico::fnd {
namespace {

TEST(UrlTest, ParsesParts) {
    auto url = Url::parse("HTTPS://user:pw@Shop.Example.com:8443/a/b%20c?x=1&y=%E4%B8%AD#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "user");
    EXPECT_EQ(url->password, "pw");
    EXPECT_EQ(url->host, "shop.example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b%20c");
    EXPECT_EQ(url->query, "x=1&y=%E4%B8%AD");
    EXPECT_EQ(url->fragment, "top");
    EXPECT_EQ(url->toString(), "https://user:pw@shop.example.com:8443/a/b%20c?x=1&y=%E4%B8%AD#top");

    auto chinese = Url::parse("http://例子.测试/页?q=中文");
    ASSERT_TRUE(chinese);
    EXPECT_EQ(chinese->host, "xn--fsqu00a.xn--0zwm56d");
    EXPECT_EQ(chinese->query, "q=%E4%B8%AD%E6%96%87");

    auto tel = Url::parse("tel:10086");
    ASSERT_TRUE(tel);
    EXPECT_EQ(tel->scheme, "tel");
    EXPECT_FALSE(tel->hasHost);
    EXPECT_EQ(tel->path, "10086");

    auto v6 = Url::parse("http://[::1]:8080/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->toString(), "http://[::1]:8080/x");

    for (const char* bad :
         {"/relative/path", "no scheme", "http://x.com:99999/", "http://a b.com/", "http://a<b.com/", ""})
        EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(UrlTest, SchemeAndHostChecks) {
    struct Case {
        const char* text;
        bool http;
    } cases[] = {{"http://x.com", true}, {"HTTPS://x.com/a?b", true},
                 {"ftp://x.com", false}, {"javascript:alert(1)", false},
                 {"http://", false},     {"file:///etc/passwd", false},
                 {"x.com/path", false},  {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isHttpUrl(c.text), c.http) << c.text;

    struct Domain {
        const char* host;
        const char* domain;
        bool match;
    } domains[] = {{"example.com", "example.com", true},
                   {"m.Example.COM", "example.com", true},
                   {"badexample.com", "example.com", false},
                   {"example.com.evil.net", "example.com", false},
                   {"com", "example.com", false},
                   {"example.com", "", false}};
    for (const auto& d : domains)
        EXPECT_EQ(hostMatchesDomain(d.host, d.domain), d.match) << d.host << " / " << d.domain;
}

TEST(UrlTest, PercentEscaping) {
    EXPECT_EQ(percentEncode("a b&c=d/中", kUrlQueryAllowed), "a%20b&c=d/%E4%B8%AD");
    EXPECT_EQ(percentEncode("a b&c=d/中", kUrlUnreserved), "a%20b%26c%3Dd%2F%E4%B8%AD");
    EXPECT_EQ(percentEncode("#x[y]", kUrlFragmentAllowed), "%23x%5By%5D");
    EXPECT_EQ(percentEncode("[::1]", kUrlHostAllowed), "[::1]");
    EXPECT_EQ(percentEncode(std::string("a\0", 2), kUrlQueryAllowed), "a%00");

    EXPECT_EQ(percentDecode("a%20b+c%E4%B8%ad"), "a b+c中");
    EXPECT_EQ(percentDecode("100%"), std::nullopt);
    EXPECT_EQ(percentDecode("%4"), std::nullopt);
    EXPECT_EQ(percentDecode("%zz"), std::nullopt);
    EXPECT_EQ(percentDecode("%D6%D0"), std::nullopt);          // GBK bytes are not UTF-8
    EXPECT_EQ(percentDecode("a%00b"), std::string("a\0b", 3)); // exact: NUL is UTF-8 too
    EXPECT_EQ(percentDecodeBytes("%D6%D0"), "\xD6\xD0");

    // As browsers read a path: a "%" without two hex digits is an ordinary character.
    const std::pair<const char*, const char*> lenient[] = {
        {"a%20b%e4%b8%ad", "a b中"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz%41", "%zzA"}, {"%%41", "%A"}};
    for (const auto& [text, decoded] : lenient)
        EXPECT_EQ(percentDecodeLeniently(text), decoded) << text;
}

TEST(IdnaTest, HostsAndUrls) {
    EXPECT_EQ(idna::toAscii("例子.测试"), "xn--fsqu00a.xn--0zwm56d");
    EXPECT_EQ(idna::toAscii("Example.COM"), "example.com");
    EXPECT_EQ(idna::toAscii(""), std::nullopt);
    EXPECT_EQ(idna::toAscii("\xff\xfe"), std::nullopt);

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://例子.测试/页?q=中文", "http://xn--fsqu00a.xn--0zwm56d/页?q=中文"},
        {"https://user@例子.测试:8080#f", "https://user@xn--fsqu00a.xn--0zwm56d:8080#f"},
        {"http://Example.com/路径", "http://Example.com/路径"},
        {"http://[::1]/", "http://[::1]/"},
        {"mailto:某人@例子.测试", "mailto:某人@例子.测试"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeUrlHost(c.in), c.out) << c.in;
}

TEST(RegexTest, WholeTextMatches) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"^1[3-9]\\d{9}$", "13812345678", true},
        {"1[3-9]\\d{9}", "138123456789", false}, // whole text, not a part of it
        {"[\\u4e00-\\u9fa5]+", "中文", true},
        {"[\\u4e00-\\u9fa5]+", "中a", false},
        {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "a.b@example.com", true},
        {"\\d+", "", false},
        {"(", "(", false}, // invalid pattern
    };
    for (const auto& c : cases)
        EXPECT_EQ(Regex::matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
    auto invalid = Regex::compile("[a-");
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().domain, "regex");
    auto caseless = Regex::compile("abc", Regex::Options::CaseInsensitive);
    ASSERT_TRUE(caseless.ok());
    EXPECT_TRUE(caseless->matches("ABC"));
}

TEST(RegexTest, GroupsOffsetsAndReplace) {
    auto regex = Regex::compile("(\\w+)=(\\d+)?");
    ASSERT_TRUE(regex.ok());
    auto first = regex->firstMatch("中 id=42&name=");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, 4u); // "中 " is four bytes
    EXPECT_EQ(first->end, 9u);
    EXPECT_EQ(first->groups, (std::vector<std::optional<std::string>>{"id=42", "id", "42"}));
    auto all = regex->allMatches("中 id=42&name=");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].groups[1], "name");
    EXPECT_EQ(all[1].groups[2], std::nullopt);
    EXPECT_FALSE(regex->firstMatch("nothing here"));

    auto swap = Regex::compile("(\\w+)@(\\w+)");
    ASSERT_TRUE(swap.ok());
    EXPECT_EQ(swap->replace("a@b, 甲@乙", "$2 at $1 \\$"), "b at a $, 乙 at 甲 $");
}

TEST(RegexTest, ARunawayPatternMatchesNothingInsteadOfHanging) {
    // Nested repetition on a text that almost matches: without a limit this takes hours.
    auto runaway = Regex::compile("^(a+)+$");
    ASSERT_TRUE(runaway.ok());
    const std::string link(40, 'a');
    const std::string almost = link + "!";
    testing::LogCapture log;
    EXPECT_FALSE(runaway->matches(almost));
    EXPECT_TRUE(log.contains("ran out of time"));
    EXPECT_TRUE(runaway->allMatches(almost).empty());
    EXPECT_EQ(runaway->replace(almost, "x"), almost);
    // The same pattern on a text it matches at once still works.
    EXPECT_TRUE(runaway->matches(link));
}

TEST(GbkTest, DecodesGb18030) {
    auto text = gbk::decodeGb18030("\xD6\xD0\xCE\xC4 ok \x81\x30\x81\x30");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "中文 ok \xC2\x80");
    EXPECT_EQ(*gbk::decodeGb18030(""), "");
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "\xD6\xD0";
    auto decoded = gbk::decodeGb18030(big);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->size(), 15000u);
    EXPECT_FALSE(gbk::decodeGb18030("\xD6").ok());      // cut short
    EXPECT_FALSE(gbk::decodeGb18030("a\xFF\xFF").ok()); // not GB 18030
}

} // namespace
} // namespace portico::fnd
