/*
 * Runs QQ sign-ins and shares with a scripted client and a local server that answers the two API
 * requests. A sign-in goes from authorize through the client's answer to the union id and profile
 * requests and ends in longinFinishi; a share ends in shareFinishi. Both callbacks belong to the
 * shared object, so tests install their own and collect the outcomes in a vector, where a repeated
 * call shows up as clearly as a missing one.
 */
#include "accounts/QQLoginAndShare.h"

#include "AccountsFixture.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;

// What one longinFinishi call delivered. A failed sign-in is expected to leave `user` null, not an
// object with some of the fields.
struct QQOutcome {
    bool success = false;
    Value user;
};

class QQLoginAndShareTest : public testing::AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        sdk::TencentOAuth::initWithAppId("1105");
        QQLoginAndShare::setApiHost(m_server.url(""));
        // The handlers read the answer members when a request comes in, so a test can change them
        // between sign-ins without registering anything again.
        m_server.server().Get("/oauth2.0/me", [this](const httplib::Request& req, httplib::Response& res) {
            m_meQuery = req.params;
            res.status = m_meStatus;
            res.set_content(m_me, "text/html");
        });
        m_server.server().Get("/user/get_user_info",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  m_profileQuery = req.params;
                                  res.set_content(m_profile, "application/json");
                              });
    }
    std::vector<QQOutcome> signIn(const Value& answer) {
        script(Value{{"qq", {{"installed", true}, {"answers", Value::array({answer})}}}});
        std::vector<QQOutcome> outcomes;
        auto& qq = QQLoginAndShare::loginAndShare();
        qq.authorize(QQLoginAndShare::loginPermissions());
        // Assigned after authorize has been called, so even an immediate failure has to be
        // reported later, through the scheduler.
        qq.longinFinishi = [&](bool ok, Value user) { outcomes.push_back({ok, std::move(user)}); };
        runUntil([&] { return !outcomes.empty(); });
        // The wait above stops at the first outcome. Running what is still queued lets a second
        // one land in the vector, where the callers' size check would catch it.
        m_scheduler->runPending();
        return outcomes;
    }

    std::string m_me = "callback( {\"client_id\":\"1105\",\"openid\":\"O\",\"unionid\":\"U1\"} );\n";
    int m_meStatus = 200;
    std::string m_profile =
        R"({"ret":0,"nickname":"企鹅 'q'","gender":"女","figureurl_qq_2":"http://q/a.png"})";
    httplib::Params m_meQuery, m_profileQuery;
};

TEST_F(QQLoginAndShareTest, TheUnionIdComesFromTheJsonpAnswer) {
    struct Case {
        const char* answer;
        const char* unionid;
    };
    // The JSON is looked for after the last opening parenthesis, and what follows it, such as " )
    // ) )", does no harm. Text that is not JSON, or no text, gives "" instead of an error.
    const std::vector<Case> cases = {
        {"callback( {\"unionid\":\"U1\"} );\n", "U1"},
        {"{\"unionid\":\"U2\"}", "U2"},              // no parentheses: the whole text
        {"a(b(c( {\"unionid\":\"U3\"} ) ) )", "U3"}, // after the last "("
        {"callback( {\"openid\":\"O\"} );", ""},     // none in the answer
        {"callback( not json );", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QQLoginAndShare::unionIdOfAnswer(c.answer), c.unionid) << c.answer;
}

TEST_F(QQLoginAndShareTest, SignInFetchesTheUnionIdAndProfile) {
    const auto outcomes = signIn(Value{{"accessToken", "t&1"}, {"openId", "O 1"}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    // The openid is the client's "O 1", not the "O" in the union id answer; that answer
    // contributes the union id alone.
    EXPECT_EQ(outcomes[0].user, (Value{{"openid", "O 1"},
                                       {"accessToken", "t&1"},
                                       {"unionid", "U1"},
                                       {"sex", "女"},
                                       {"head_imgurl", "http://q/a.png"},
                                       {"nickname", "企鹅 'q'"}}));
    // The values went percent-encoded and came back whole.
    EXPECT_EQ(m_meQuery.find("access_token")->second, "t&1");
    EXPECT_EQ(m_meQuery.find("unionid")->second, "1");
    EXPECT_EQ(m_profileQuery.find("openid")->second, "O 1");
    EXPECT_EQ(m_profileQuery.find("oauth_consumer_key")->second, "1105");
    // A union id answer without one leaves it out of the result.
    m_me = "callback( {\"openid\":\"O\"} );";
    const auto without = signIn("approve");
    ASSERT_EQ(without.size(), 1u);
    EXPECT_TRUE(without[0].success);
    EXPECT_FALSE(without[0].user.contains("unionid"));
}

TEST_F(QQLoginAndShareTest, EveryFailureEndsTheSignInWithNo) {
    struct Case {
        const char* what;
        Value answer;
        int meStatus;
        std::string profile;
    };
    const std::string goodProfile = m_profile;
    // The first two end at the client's answer. The third sends the usual union id body with
    // status 500, so the status alone must fail it. The fourth is an HTTP 200 whose non-zero "ret"
    // is the refusal, and the last cannot be parsed.
    const std::vector<Case> cases = {
        {"cancelled", "cancel", 200, goodProfile},
        {"failed", "fail", 200, goodProfile},
        {"union id request failed", "approve", 500, goodProfile},
        {"profile refused", "approve", 200, R"({"ret":100030,"msg":"no permission"})"},
        {"profile not JSON", "approve", 200, "<html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_meStatus = c.meStatus;
        m_profile = c.profile;
        const auto outcomes = signIn(c.answer);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].success);
        EXPECT_TRUE(outcomes[0].user.is_null());
    }
    // The API down.
    m_meStatus = 200;
    m_server.stop();
    const auto down = signIn("approve");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_FALSE(down[0].success);
}

TEST_F(QQLoginAndShareTest, SharesGoAsNewsOrPicturesAndReportTheClientsAnswer) {
    struct Case {
        const char* what;
        bool qzone;
        std::string url;
        Value answer;
        sdk::QQRequest::Kind kind;
        int cflag;
        bool toQZone;
        bool success;
    };
    // The address decides the kind: with one the share goes as news, without one as a picture.
    // QZone is marked in two ways: news sets cflag to 1 and leaves toQZone false, while a picture
    // goes as an image array with toQZone true and cflag 0.
    const std::vector<Case> cases = {
        {"news to a friend", false, "https://shop.example.com/a", "approve", sdk::QQRequest::Kind::News, 0,
         false, true},
        {"picture to a friend", false, "", "cancel", sdk::QQRequest::Kind::Image, 0, false, false},
        {"news to QZone", true, "https://shop.example.com/a", "approve", sdk::QQRequest::Kind::News, 1, false,
         true},
        {"picture to QZone", true, "", Value{{"result", "-4"}}, sdk::QQRequest::Kind::ImageArrayForQZone, 0,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the requests sent by the previous case, so that exactly one is expected below;
        // the clients and the app id are then set up again.
        sdk::testing::resetSocialClients();
        installSocialClients();
        sdk::TencentOAuth::initWithAppId("1105");
        script(Value{{"qq", {{"installed", true}, {"answers", Value::array({c.answer})}}}});
        std::vector<bool> results;
        auto& qq = QQLoginAndShare::loginAndShare();
        if (c.qzone)
            qq.qZoneShareWithUrl(c.url, {1, 2}, std::nullopt, "d", false);
        else
            qq.qqShareWithUrl(c.url, {1, 2}, std::nullopt, "d", false);
        qq.shareFinishi = [&](bool ok) { results.push_back(ok); };
        runUntil([&] { return !results.empty(); });
        EXPECT_EQ(results, std::vector<bool>{c.success});
        const auto sent = sdk::testing::sentQQRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, c.kind);
        EXPECT_EQ(sent[0].cflag, c.cflag);
        EXPECT_EQ(sent[0].toQZone, c.toQZone);
        EXPECT_EQ(sent[0].imageData, (std::vector<std::uint8_t>{1, 2}));
        // No case passes a title. News gets the default "title", while a picture goes without any.
        EXPECT_EQ(sent[0].title, c.url.empty() ? "" : "title") << "a missing title is \"title\"";
    }
    // Only a response to a sent message counts; a foreign or repeated hand-back is refused.
    std::vector<bool> results;
    auto& qq = QQLoginAndShare::loginAndShare();
    qq.shareFinishi = [&](bool ok) { results.push_back(ok); };
    // A type of 1 is not a response to a sent message, so the callback stays silent although the
    // result is "0".
    qq.onResp(sdk::QQBaseResp{1, "0"});
    EXPECT_TRUE(results.empty());
    // Both addresses use this app's own scheme, which is not enough to be accepted: the return
    // value is false and the callback is not run.
    EXPECT_FALSE(sdk::QQApiInterface::handleOpenURL("tencent1105://share?nonce=0123&type=2&result=0", qq));
    EXPECT_FALSE(sdk::TencentOAuth::HandleOpenURL("tencent1105://authorize?nonce=0123&authorized=1", qq));
    EXPECT_TRUE(results.empty());
}

TEST_F(QQLoginAndShareTest, WithoutTheClientSignInAndSharesEndWithNo) {
    script(Value{{"qq", {{"installed", false}}}});
    std::vector<bool> outcomes;
    auto& qq = QQLoginAndShare::loginAndShare();
    qq.authorize(QQLoginAndShare::loginPermissions());
    // Both callbacks are set only after their operation has begun. With no client installed, the
    // two failures still have to wait for runPending and then arrive in the order of the calls.
    qq.longinFinishi = [&](bool ok, Value) { outcomes.push_back(ok); };
    qq.qqShareWithUrl("", {}, std::nullopt, std::nullopt, false);
    qq.shareFinishi = [&](bool ok) { outcomes.push_back(ok); };
    m_scheduler->runPending();
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_TRUE(m_handedBack.empty());
}

} // namespace
} // namespace portico
