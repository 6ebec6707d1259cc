/*
 * Drives the one-key phone login and the SMS requests against a local HTTP server, a scripted SDK
 * and a scheduler whose clock the tests move. A token from the SDK leads to a signed query for the
 * phone number, whose answer reaches OXSaiFinish, while the login is recorded through a post of
 * its own. The handlers append what they receive to vectors, and the tests wait for those or for
 * the callbacks before asserting. The login object is shared, so a callback or a pending login can
 * outlast the call that set it up.
 */
#include "accounts/OXLogin.h"

#include "AccountsFixture.h"
#include "core/MakerService.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <mutex>

namespace portico {
namespace {

using fnd::Value;

class OXLoginTest : public testing::AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        testing::installSettings(
            Value{{"OXapp_id", "ox1"}, {"OXappMasterSecret", "m&s"}, {"OXapp_secret", "s"}});
        MakerService::setServiceHost(m_server.url(""));
        // Fixes the time stamp the queries carry: 1700000000.1234 seconds becomes "1700000000123"
        // in milliseconds, without the remaining 0.4.
        m_scheduler->setWallTime(1700000000.1234);
        m_server.server().Post("/req/api/server/Onekey/mobileQuery",
                               [this](const httplib::Request& req, httplib::Response& res) {
                                   // The server runs its handlers on its own threads while the
                                   // test polls the same vectors, hence the lock.
                                   std::lock_guard lock(m_mutex);
                                   m_queries.push_back(Value::parse(req.body));
                                   res.set_content(m_queryAnswer, "application/json");
                               });
        m_server.server().Post("/index.php/app/api/record",
                               [this](const httplib::Request& req, httplib::Response& res) {
                                   std::lock_guard lock(m_mutex);
                                   m_records.push_back(req.params);
                                   res.set_content(R"({"code":1})", "application/json");
                               });
        m_server.server().Post("/index.php/app/sms/send_sms_code",
                               [this](const httplib::Request& req, httplib::Response& res) {
                                   std::lock_guard lock(m_mutex);
                                   m_sms.push_back(req.params);
                                   // The body is JSON but labelled text/html, so the SMS answer
                                   // has to come through whatever its content type says.
                                   res.set_content(R"({"code":1,"msg":"验证码 已发送"})", "text/html");
                               });
        m_window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        m_window->setRootViewController(std::make_shared<ui::ViewController>());
        m_window->makeKeyAndVisible();
    }
    // A one-key login whose SDK page answers `answer`; the results the block received.
    // `queries`: how many phone-number queries the server has seen once the login has run its course.
    std::vector<std::string> oneKey(const Value& answer, std::size_t queries) {
        script(Value{{"onekey", {{"installed", true}, {"answers", Value::array({answer})}}}});
        std::vector<std::string> results;
        auto& login = OXLogin::shareOXLogin();
        login.OXLoginCreat();
        // Set after the login has started, which works because the result arrives later, while the
        // scheduler runs.
        login.OXSaiFinish = [&](const std::string& code, const std::string& phone) {
            results.push_back(code + "," + phone);
        };
        // m_queries is never emptied within a test, so `queries` is a running total, not a count
        // for this call. With 0 the condition holds at once and only the waits below give an
        // unwanted query or answer time to show up.
        runUntil([&] {
            std::lock_guard lock(m_mutex);
            return m_queries.size() >= queries;
        });
        // The query's answer (if any) comes back on the main queue shortly after.
        m_scheduler->runUntil([&] { return !results.empty(); }, std::chrono::milliseconds(300));
        m_scheduler->advance(1);
        // The callback holds a reference to the local `results`, and the shared login object
        // outlives this call, so it must be cleared before returning.
        login.OXSaiFinish = nullptr;
        return results;
    }

    net::testing::ScopedFakeReachability m_reachability;
    std::shared_ptr<ui::Window> m_window;
    std::mutex m_mutex;
    std::string m_queryAnswer = R"({"code":"00000","object":{"tel":"13800000000"}})";
    std::vector<Value> m_queries;
    std::vector<httplib::Params> m_records, m_sms;
};

TEST_F(OXLoginTest, ASignedQueryGivesTheNumberAndTheLoginIsRecorded) {
    // The space and the "&" in the token show that it survives both the JSON query and the
    // form-encoded record.
    const auto results = oneKey(Value{{"code", "00000"}, {"access_token", "tok 1&x"}}, 1);
    EXPECT_EQ(results, std::vector<std::string>{"00000,13800000000"});
    ASSERT_EQ(m_queries.size(), 1u);
    const Value& q = m_queries[0];
    EXPECT_EQ(q["access_token"], "tok 1&x");
    EXPECT_EQ(q["app_id"], "ox1");
    EXPECT_EQ(q["time_stamp"], "1700000000123");
    const std::string id = q["request_id"];
    // The id is the 13-digit millisecond stamp followed by four more characters. Only the stamp is
    // predictable, so the tail is checked by length alone.
    EXPECT_EQ(id.size(), 17u);
    EXPECT_EQ(id.substr(0, 13), "1700000000123");
    // The signature covers the master secret followed directly by the time stamp, with no
    // separator; the app id and the token are not part of it.
    EXPECT_EQ(q["sign"], OXLogin::MD5WithInput("m&s1700000000123"));
    // The record travels in a request of its own, which oneKey does not wait for.
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(m_mutex);
        return !m_records.empty();
    }));
    EXPECT_EQ(m_records[0].find("mobile_order_sn")->second, "tok 1&x");
    EXPECT_EQ(m_records[0].find("package")->second, "com.example.shop");
    EXPECT_EQ(m_records[0].find("system_type")->second, "1");
    EXPECT_EQ(m_records[0].find("product_type")->second, "2");
}

TEST_F(OXLoginTest, OnlyAPendingLoginWithATokenAsksForTheNumber) {
    // Another code without token: no query (the original asked with "(null)"), no record, no answer.
    EXPECT_TRUE(oneKey("cancel", 0).empty());
    EXPECT_TRUE(oneKey(Value{{"code", "10009"}}, 0).empty());
    // The vendor refuses: nothing for the page.
    m_queryAnswer = R"({"code":"20001"})";
    EXPECT_TRUE(oneKey(Value{{"code", "00000"}, {"access_token", "t"}}, 1).empty());
    // The count is still one: of the three logins so far, only the one with a token reached the
    // server.
    EXPECT_EQ(m_queries.size(), 1u);

    // "45033" leaves the SDK's page up: nothing is sent and the login stays pending.
    m_queryAnswer = R"({"code":"00000","object":{"tel":"139"}})";
    auto& login = OXLogin::shareOXLogin();
    std::vector<std::string> results;
    login.OXSaiFinish = [&](const std::string& code, const std::string& phone) {
        results.push_back(code + "," + phone);
    };
    script(Value{{"onekey", {{"installed", true}, {"answers", Value::array({Value{{"code", "45033"}}})}}}});
    login.OXLoginCreat();
    m_scheduler->advance(1);
    EXPECT_EQ(m_queries.size(), 1u);
    // Hands the still pending login a second result, as the open page would. This one has a token,
    // so the query goes out and its answer reaches the callback set before the login began.
    login.onActionResult(Value{{"action_type", 3}, {"result", {{"code", "00000"}, {"access_token", "t2"}}}});
    runUntil([&] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<std::string>{"00000,139"});
    // No login pending now: a stray result is dropped.
    login.onActionResult(Value{{"action_type", 3}, {"result", {{"code", "00000"}, {"access_token", "t3"}}}});
    m_scheduler->advance(1);
    // Two queries in all, for "t" and "t2"; neither "45033" nor the stray "t3" added one.
    EXPECT_EQ(m_queries.size(), 2u);
}

TEST_F(OXLoginTest, WithoutMobileDataTheLoginPageStaysShut) {
    // Types 1 and 3 let the login page open, 0 and 2 keep it shut. The scripted code "10011" is
    // the same in each case, so the network type alone decides.
    for (const auto& [type, page] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {3, true}}) {
        script(Value{{"onekey",
                      {{"installed", true},
                       {"answers", Value::array({Value{{"networkType", type}, {"code", "10011"}}})}}}});
        OXLogin::shareOXLogin().OXLoginCreat();
        m_scheduler->advance(0.1);
        // Opening the page takes the scripted answer, so an answer still waiting in the script
        // means that the page never opened. The HUD is the counterpart: it shows exactly when the
        // page does not.
        EXPECT_EQ(!sdk::SdkScript::peekAnswer("onekey"), page) << "networkType " << type;
        EXPECT_EQ(ui::ProgressHUD::HUDForView(m_window->rootViewController()->view()) != nullptr, !page);
        // Gives the HUD time to go away. The same window serves all four cases, and a HUD left
        // from type 0 would fail the check for type 1.
        m_scheduler->advance(2);
    }
}

TEST_F(OXLoginTest, SmsAnswersAreCompactJsonOrTheErrorText) {
    std::vector<std::string> texts;
    auto& login = OXLogin::shareOXLogin();
    login.OXSmsStartWithNum("138 0000", "sec");
    login.OXSaiSmsFinish = [&](const std::string& text) { texts.push_back(text); };
    ASSERT_TRUE(runUntil([&] { return !texts.empty(); }));
    EXPECT_EQ(texts[0], R"({"code":1,"msg":"验证码 已发送"})") << "spaces inside values are kept";
    EXPECT_EQ(m_sms[0].find("phone_num")->second, "138 0000");
    EXPECT_EQ(m_sms[0].find("sms_secret")->second, "sec");
    EXPECT_EQ(m_sms[0].find("app_id")->second, "ox1");

    // The service down: both requests answer the error's text.
    m_server.stop();
    // Emptied so that the count of two below stands for the two new requests alone.
    texts.clear();
    login.OXSmsStartWithNum("1", "s");
    login.OXSmsCheckWithNum("1", "2");
    ASSERT_TRUE(runUntil([&] { return texts.size() == 2; }));
    // The wording of the error is left open; a page only needs some text instead of silence.
    EXPECT_FALSE(texts[0].empty());
    EXPECT_FALSE(texts[1].empty());
}

// The signature check above compares against this same function, so only these fixed digests pin
// down the algorithm and the letter case.
TEST(OXLoginDigest, MD5IsLowerCaseHex) {
    EXPECT_EQ(OXLogin::MD5WithInput(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(OXLogin::MD5WithInput("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

} // namespace
} // namespace portico
