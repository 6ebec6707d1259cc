/*
 * Drives Weibo sign-in and sharing through a scripted client and a local HTTP server that stands
 * for the profile API. A sign-in takes the client's answer, fetches the profile with its token and
 * user id, and reports once through the block; any failure on the way must end in the same call
 * with false and a null user. Sharing is checked by what was sent and by the reported outcome. The
 * reply body and status are fixture members read when the request arrives, so a test sets them
 * before signing in.
 */
#include "accounts/WBLoginAndShare.h"

#include "AccountsFixture.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

struct WBOutcome {
    bool success = false;
    Value user;
};

class WBLoginAndShareTest : public testing::AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        sdk::WeiboSDK::registerApp("2024");
        WBLoginAndShare::setApiHost(m_server.url(""));
        m_server.server().Get("/2/users/show.json",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  // Keeps the parameters of the latest request, already
                                  // percent-decoded by the server.
                                  m_query = req.params;
                                  res.status = m_status;
                                  res.set_content(m_profile, "application/json");
                              });
    }
    std::vector<WBOutcome> signIn(const Value& answer) {
        script(Value{{"weibo", {{"installed", true}, {"answers", Value::array({answer})}}}});
        std::vector<WBOutcome> outcomes;
        auto& wb = WBLoginAndShare::loginAndShare();
        wb.wbLoginWithRedirectURI("", Value());
        // The block may follow the login call because the outcome is delivered only once the
        // scheduler runs.
        wb.longinFinishi = [&](bool ok, Value user) { outcomes.push_back({ok, std::move(user)}); };
        runUntil([&] { return !outcomes.empty(); });
        // Waiting stops at the first outcome; running what is left makes a second call show up in
        // the count.
        m_scheduler->runPending();
        return outcomes;
    }

    std::string m_profile =
        R"({"idstr":"5001","gender":"n","avatar_hd":"http://h/a.png","location":"北京","screen_name":"微博 用户"})";
    int m_status = 200;
    httplib::Params m_query;
};

TEST_F(WBLoginAndShareTest, SignInFetchesTheProfile) {
    // The ampersand is deliberate: unescaped, it would end the parameter early and the server
    // would see "t".
    const auto outcomes = signIn(Value{{"accessToken", "t&1"}, {"userID", "42"}, {"refreshToken", ""}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    // The openid comes from the profile's idstr, while userid below comes from the client's
    // answer.
    EXPECT_EQ(outcomes[0].user["openid"], "5001");
    EXPECT_EQ(outcomes[0].user["sex"], "不详");
    EXPECT_EQ(outcomes[0].user["nickname"], "微博 用户");
    EXPECT_EQ(outcomes[0].user["userid"], "42");
    EXPECT_EQ(outcomes[0].user["token"], "t&1");
    EXPECT_EQ(m_query.find("access_token")->second, "t&1") << "the token arrives whole";
    EXPECT_EQ(m_query.find("uid")->second, "42");
}

TEST_F(WBLoginAndShareTest, EveryFailureEndsTheSignInWithNo) {
    struct Case {
        const char* what;
        Value answer;
        std::string profile;
        int status;
    };
    // The first two cases end at the client; the others get its approval and fail on the profile.
    // A status of 200 proves nothing by itself, since an error object or a missing id must fail
    // too.
    const std::vector<Case> cases = {
        {"cancelled", "cancel", "", 200},
        {"failed", "fail", "", 200},
        {"profile refused", "approve", R"({"error_code":21332,"error":"invalid_access_token"})", 200},
        {"profile without id", "approve", R"({"screen_name":"x"})", 200},
        {"profile request failed", "approve", "{}", 500},
        {"not JSON", "approve", "<html>", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_profile = c.profile;
        m_status = c.status;
        const auto outcomes = signIn(c.answer);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].success);
        EXPECT_TRUE(outcomes[0].user.is_null());
    }
}

TEST_F(WBLoginAndShareTest, ShareSendsTitleAndAddressAndReportsTheOutcome) {
    for (const auto& [answer, ok] :
         std::vector<std::pair<Value, bool>>{{"approve", true}, {"cancel", false}}) {
        script(Value{{"weibo", {{"installed", true}, {"answers", Value::array({answer})}}}});
        std::vector<bool> results;
        auto& wb = WBLoginAndShare::loginAndShare();
        wb.shareWithTitle("a", {1, 2}, Value(), false, "b", "not sent");
        wb.shareFinishi = [&](bool success) { results.push_back(success); };
        runUntil([&] { return !results.empty(); });
        EXPECT_EQ(results, std::vector<bool>{ok});
    }
    const auto sent = sdk::testing::sentWBRequests();
    // The cancelled share counts as well, since it had been sent before the client answered.
    ASSERT_EQ(sent.size(), 2u);
    // The first and fifth arguments are joined with nothing between them; the last one stays out
    // of the text.
    EXPECT_EQ(sent[0].text, "ab");
    EXPECT_EQ(WBLoginAndShare::messageText("a", ""), "a");
    // A foreign or repeated hand-back is refused.
    EXPECT_FALSE(sdk::WeiboSDK::handleOpenURL("wb2024://message?nonce=0123&statusCode=0",
                                              WBLoginAndShare::loginAndShare()));
}

} // namespace
} // namespace portico
