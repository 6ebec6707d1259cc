/*
 * Sends login messages from a page in a bridge harness through PageLogin and checks where the
 * outcome goes: back to the page as an evaluated script, to an address loaded in its engine, or
 * into an alert. The WeChat sign-ins run whole, with a scripted client approving or cancelling and
 * a local server answering the token and profile requests. Creating a harness resets shared state,
 * so the cases build it first and script the client afterwards.
 */
#include "accounts/PageLogin.h"

#include "AccountsFixture.h"
#include "accounts/WXLoginAndShare.h"
#include "helpers/BridgeHarness.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;

class PageLoginTest : public testing::SocialClientsFixture {
protected:
    void SetUp() override {
        SocialClientsFixture::SetUp();
        m_server.server().Get("/sns/oauth2/access_token",
                              [](const httplib::Request&, httplib::Response& res) {
                                  res.set_content(R"({"access_token":"T","openid":"O"})", "application/json");
                              });
        m_server.server().Get("/sns/userinfo", [](const httplib::Request&, httplib::Response& res) {
            // The nickname mixes both kinds of quotes with non-ASCII text, since it has to survive
            // a script call in one case and a query string in another. The sex of 2 comes out as
            // "女".
            res.set_content(R"({"openid":"O","nickname":"你好 'q' \"d\"","sex":2})", "application/json");
        });
    }
    // Signs in from the harness's page; what the page received and the addresses it loaded.
    struct Seen {
        std::vector<std::string> answers;
        std::vector<std::string> loads;
    };
    // The harness resets the shared state: the clients are set up again after it.
    std::unique_ptr<BridgeHarness> harness(const Value& settings = Value::object()) {
        auto made = std::make_unique<BridgeHarness>(settings);
        installSocialClients();
        WXLoginAndShare::setApiHost(m_server.url(""));
        return made;
    }
    Seen login(BridgeHarness& harness, const LoginMsg& message) {
        auto& engine = harness.engine();
        // The harness may already have evaluated scripts or loaded pages, so both counts are
        // remembered and only what lies beyond them is reported.
        const auto scripts = engine.evaluatedScripts().size();
        const auto loads = engine.loadedRequests.size();
        PageLogin::jsLoginMsg(harness.container(), message);
        // Either kind of outcome ends the wait. A login that produces neither runs into the limit
        // and returns an empty Seen.
        harness.scheduler().runUntil(
            [&] {
                return engine.evaluatedScripts().size() > scripts || engine.loadedRequests.size() > loads;
            },
            std::chrono::seconds(10));
        Seen seen;
        // One local copy, so that both iterators below belong to the same vector.
        const auto all = engine.evaluatedScripts();
        seen.answers.assign(all.begin() + static_cast<std::ptrdiff_t>(scripts), all.end());
        for (auto i = loads; i < engine.loadedRequests.size(); ++i)
            seen.loads.push_back(engine.loadedRequests[i].URL);
        return seen;
    }
};

TEST_F(PageLoginTest, TheResultGoesToTheForwardAddressOnlyWhenItIsTheCustomersPage) {
    struct Case {
        const char* what;
        const char* answer;
        std::string forward;
        std::string loaded; // "" : answered instead
        std::string answered;
    };
    const std::string json = loginAnswerText(
        Value{{"openid", "O"}, {"nickname", "你好 'q' \"d\""}, {"sex", "女"}, {"access_token", "T"}},
        "weixin");
    // Approved sign-ins load the forward address only for shop.example.com; for the other host and
    // the file address the page gets the JSON it would get without any forward. A cancelled one
    // loads the address exactly as given, "?x=1" included, with no platform or user fields added,
    // or answers "" when there is none.
    const std::vector<Case> cases = {
        {"no forward", "approve", "", "", json},
        {"own page", "approve", "https://shop.example.com/done",
         "https://shop.example.com/"
         "done?platform=weixin&access_token=T&nickname=%E4%BD%A0%E5%A5%BD%20%27q%27%20%22d%22"
         "&openid=O&sex=%E5%A5%B3",
         ""},
        {"foreign page", "approve", "https://evil.example/steal", "", json},
        {"file page", "approve", "file:///etc/passwd", "", json},
        {"cancel, own page", "cancel", "https://shop.example.com/done?x=1",
         "https://shop.example.com/done?x=1", ""},
        {"cancel, no forward", "cancel", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = harness(Value{{"WXAppSecret", "s"}});
        script(Value{{"wechat", {{"installed", true}, {"answers", Value::array({c.answer})}}}});
        const auto seen = login(*h, LoginMsg{"weixin", c.forward, "gotUser"});
        // The outcome takes one way only: a loaded address means no script was evaluated, and an
        // answer means nothing was loaded.
        if (!c.loaded.empty()) {
            EXPECT_EQ(seen.loads, std::vector<std::string>{c.loaded});
            EXPECT_TRUE(seen.answers.empty());
        } else {
            EXPECT_EQ(seen.answers,
                      std::vector<std::string>{BridgeHarness::answerToTopPage("gotUser", c.answered)});
            EXPECT_TRUE(seen.loads.empty());
        }
    }
}

TEST_F(PageLoginTest, PlatformsWithoutTheirIdAlertAndUnavailableClientsAnswerEmpty) {
    auto h = harness();
    BridgeHarness& harness = *h;
    // Without their clients installed, QQ and Weibo sign-ins fail: the page hears "".
    for (const char* platform : {"QQ", "sina"}) {
        const auto seen = login(harness, LoginMsg{platform, "", "gotUser"});
        EXPECT_EQ(seen.answers, std::vector<std::string>{BridgeHarness::answerToTopPage("gotUser", "")})
            << platform;
    }
    // An unknown platform: nothing at all.
    PageLogin::jsLoginMsg(harness.container(), LoginMsg{"FACEBOOK", "", "gotUser"});
    harness.scheduler().runPending();
    // The history also covers the two sign-ins above: an unavailable client is reported to the
    // page alone, without an alert.
    EXPECT_TRUE(ui::testing::alertHistory().empty());
    // Without the WeChat id in the Info.plist: the alert (over the key window's screen), no answer.
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    // This plist holds nothing but the bundle identifier, so once it belongs to the main bundle
    // none of the three platforms finds its id.
    ASSERT_TRUE(fnd::plist::writeXmlFile((m_dir / "Info.plist").string(),
                                         Value{{"CFBundleIdentifier", "com.example.shop"}}));
    fnd::Bundle::setMain(m_dir.string());
    // Platform names match in either case: "qq" and "Sina" here, "QQ" and "sina" above.
    for (const auto& [platform, title] : std::vector<std::pair<std::string, std::string>>{
             {"WEIXIN", "没有设置微信APPID"}, {"qq", "没有设置腾讯APPID"}, {"Sina", "没有设置微博APPKEY"}}) {
        PageLogin::jsLoginMsg(harness.container(), LoginMsg{platform, "", "gotUser"});
        harness.scheduler().runPending();
        // Must be an ASSERT, as the next line dereferences the alert.
        ASSERT_TRUE(ui::testing::lastAlert());
        EXPECT_EQ(ui::testing::lastAlert()->title(), title);
    }
}

} // namespace
} // namespace portico
