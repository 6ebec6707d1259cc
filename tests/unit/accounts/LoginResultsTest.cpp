/*
 * Checks how the profiles of three sign-in platforms become one flat user object, and how that
 * object then reaches a page, either as query components on a forward address or as JSON text. The
 * conversions are called directly with literal values, so no server or scheduler is involved.
 * Whether an input is absent or merely empty matters: some fields treat both alike, others carry
 * the empty value on.
 */
#include "accounts/LoginResults.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

TEST(LoginResultsTest, WeChatKeepsTheProfileAndReadsSexAsText) {
    struct Case {
        Value sex;
        const char* expected;
    };
    // Only 1, as a number or as text, gives "男"; 0, 2 and an absent key all fall to "女". The null
    // entry stands for a profile with no "sex" key at all.
    const std::vector<Case> cases = {{1, "男"}, {"1", "男"}, {0, "女"}, {2, "女"}, {nullptr, "女"}};
    for (const auto& c : cases) {
        Value profile{{"openid", "o1"}, {"headimgurl", "http://h/1.png"}, {"privilege", Value::array({"a"})}};
        if (!c.sex.is_null()) profile["sex"] = c.sex;
        const Value user = wechatLoginResult(profile, "tok");
        EXPECT_EQ(user["sex"], c.expected) << c.sex.dump();
        EXPECT_EQ(user["openid"], "o1");
        EXPECT_EQ(user["head_imgurl"], "http://h/1.png");
        EXPECT_EQ(user["headimgurl"], "http://h/1.png"); // the profile's own keys stay
        EXPECT_EQ(user["privilege"], Value::array({"a"}));
        EXPECT_EQ(user["access_token"], "tok");
        EXPECT_FALSE(user.contains("unionid"));
    }
}

TEST(LoginResultsTest, QQLeavesOutAnEmptyUnionIdAndPassesGenderOn) {
    const Value profile{{"gender", "女"}, {"figureurl_qq_2", "http://q/2"}, {"nickname", "n"}};
    const Value without = qqLoginResult({"open", "token", ""}, profile);
    EXPECT_EQ(without, (Value{{"openid", "open"},
                              {"accessToken", "token"},
                              {"sex", "女"},
                              {"head_imgurl", "http://q/2"},
                              {"nickname", "n"}}));
    // An absent token is left out just like an empty one. An empty profile adds no keys either,
    // not even "sex", whereas the Weibo conversion fills in "不详" when the gender is missing.
    EXPECT_EQ(qqLoginResult({std::nullopt, std::nullopt, "u1"}, Value::object()), (Value{{"unionid", "u1"}}));
}

TEST(LoginResultsTest, WeiboGenderTableAndTokens) {
    struct Case {
        const char* gender;
        const char* sex;
    };
    for (const Case& c : {Case{"m", "男"}, Case{"f", "女"}, Case{"n", "不详"}}) {
        const Value user =
            weiboLoginResult({"", std::string(), ""}, Value{{"gender", c.gender}, {"idstr", "9"}});
        EXPECT_EQ(user["sex"], c.sex);
        EXPECT_EQ(user["openid"], "9");
        // The empty refresh token is carried; the empty token and user id are left out.
        EXPECT_EQ(user["refreshToken"], "");
        EXPECT_FALSE(user.contains("token"));
        EXPECT_FALSE(user.contains("userid"));
    }
    const Value full =
        weiboLoginResult({"t", std::nullopt, "42"}, Value{{"screen_name", "s"}, {"location", "l"}});
    // The whole object is compared, so an absent refresh token must leave no "refreshToken" key,
    // and a profile without "idstr" no "openid".
    EXPECT_EQ(full,
              (Value{{"token", "t"}, {"userid", "42"}, {"sex", "不详"}, {"nickname", "s"}, {"city", "l"}}));
}

TEST(LoginResultsTest, ForwardAddressCarriesEachFieldAsOneQueryComponent) {
    // Left unencoded, the "&" and "=" inside the openid would start a second openid parameter on
    // the receiving page.
    const Value user{{"openid", "a&openid=x"}, {"nickname", "你好 50% off"}, {"list", Value::array({1})}};
    EXPECT_EQ(
        loginForwardAddress("https://shop.example.com/back", "qq", user),
        "https://shop.example.com/back?platform=qq&list=%5B1%5D&nickname=%E4%BD%A0%E5%A5%BD%2050%25%20off"
        "&openid=a%26openid%3Dx");
    // The address already has a query, so the result is joined with "&" instead of "?".
    // Containers::Skip drops "list", which the default above sends as JSON text.
    EXPECT_EQ(loginForwardAddress("https://shop.example.com/back?x=1", "sina", user, Containers::Skip),
              "https://shop.example.com/back?x=1&platform=sina"
              "&nickname=%E4%BD%A0%E5%A5%BD%2050%25%20off&openid=a%26openid%3Dx");
}

TEST(LoginResultsTest, AnswerTextIsJsonWithoutLineFeedsAndKeepsQuotes) {
    const std::string text = loginAnswerText(Value{{"nickname", "你好 'a' \"b\"\nc"}}, "weixin");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const Value parsed = Value::parse(text);
    EXPECT_EQ(parsed, (Value{{"nickname", "你好 'a' \"b\"\nc"}, {"platform", "weixin"}}));
    // The match is case-sensitive: the lower-case spelling is an output, not an accepted input.
    EXPECT_EQ(loginPlatformText("WEIXIN"), "weixin");
    EXPECT_EQ(loginPlatformText("weixin"), "");
}

} // namespace
} // namespace portico
