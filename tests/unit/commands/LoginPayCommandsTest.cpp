/*
 * Sends login, share, payment and purchase commands through the bridge and checks the scripts the
 * page gets, the alert shown and the screen presented. The fixture's harness() prepares the state
 * these commands share: the main bundle, the WeChat registration, the SDK script, the application
 * delegate and a key window. It runs again for each table row, and a test that needs another SDK
 * script or another root screen sets it afterwards. Answers that arrive later are awaited by
 * running the harness's scheduler.
 */
#include "accounts/AboutRm.h"
#include "accounts/IAPManager.h"
#include "accounts/SocialHandBack.h"
#include "accounts/WXLoginAndShare.h"
#include "helpers/BridgeHarness.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/sdk/SdkScript.h"
#include "platform/sdk/SocialClients.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;

class LoginPayCommandsTest : public testing::PorticoTest {
protected:
    // The incoming-URL chain reduced to the social clients' hand-backs.
    struct HandBacks : ui::ApplicationDelegate {
        // The result tells the application whether one of the social clients recognised the
        // address.
        bool openURL(const std::string& url, const std::string&) override { return handleSocialOpenURL(url); }
    };
    // The harness, then the WeChat id in the Info.plist, WeChat registered and scripted.
    std::unique_ptr<BridgeHarness> harness(const Value& settings, const Value& wechat) {
        // Comes before the rest because building a BridgeHarness resets shared services; a
        // registration or script set earlier could be lost.
        auto made = std::make_unique<BridgeHarness>(settings);
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process the folder is reused and the plist written again.
        const auto dir =
            std::filesystem::temp_directory_path() / ("portico-loginpay-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(fnd::plist::writeXmlFile(
            (dir / "Info.plist").string(),
            Value{{"CFBundleIdentifier", "com.example.shop"},
                  {"CFBundleURLTypes",
                   Value::array({Value{{"CFBundleURLName", "wxId"},
                                       {"CFBundleURLSchemes", Value::array({"wxdemo01"})}}})}}));
        fnd::Bundle::setMain(dir.string());
        // The id is the same as the URL scheme in the plist above; the two have to be changed
        // together.
        sdk::WXApi::registerApp("wxdemo01", "");
        sdk::testing::setScript(Value{{"wechat", wechat}});
        ui::Application::sharedApplication().setDelegate(std::make_shared<HandBacks>());
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        // Held by the fixture so that the window outlives this function and tests can change its
        // root screen. The next call replaces it.
        m_window = window;
        return made;
    }
    std::shared_ptr<ui::Window> m_window;
};

TEST_F(LoginPayCommandsTest, CommandsAnswerOrAlertAsTheirRowsSay) {
    struct Case {
        const char* what;
        Value settings;
        Value body;
        std::vector<std::string> answers;
        const char* alert; // "" : none
    };
    // WeChat is installed and approves the request, which is what lets the mini program row end
    // with "1".
    const Value wechat{{"installed", true}, {"answers", Value::array({"approve"})}};
    const std::vector<Case> cases = {
        {"mini program launched",
         {{"jsOpenXCX", "1"}},
         {{"methodName", "OpenMiniProgram"},
          {"callbackMethod", "mp"},
          {"name", "gh_1"},
          {"path", "p"},
          {"type", "0"}},
         {BridgeHarness::answer("mp", "1")},
         ""},
        {"login without platform",
         {{"is_login", "1"}},
         {{"methodName", "login"}, {"callbackMethod", "u"}},
         {},
         "提示"},
        {"login with an unknown platform",
         {{"is_login", "1"}},
         {{"methodName", "login"}, {"callbackMethod", "u"}, {"platform", "x"}},
         {},
         ""},
        {"SetHuanxin does nothing", {}, {{"methodName", "SetHuanxin"}, {"callbackMethod", "h"}}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = harness(c.settings, wechat);
        h->call(c.body);
        // For a row without answers the condition is true at once, since 0 >= 0. Where an answer
        // is expected, the wait ends when enough scripts are there or after five seconds.
        h->scheduler().runUntil([&] { return h->engine().evaluatedScripts().size() >= c.answers.size(); },
                                std::chrono::seconds(5));
        // Runs what is still queued, so an answer that should not come shows up in the comparison.
        h->scheduler().runPending();
        const auto scripts = h->engine().evaluatedScripts();
        std::vector<std::string> answers;
        // The engine also records scripts that are not answers; only those calling __porticoAnswer
        // count here.
        for (const auto& s : scripts)
            if (s.find("__porticoAnswer") != std::string::npos) answers.push_back(s);
        EXPECT_EQ(answers, c.answers);
        // Tests the first character, which is the closing zero for "". The row after "login
        // without platform" expects no alert, so a row must not see the alert of the one before.
        if (*c.alert) {
            ASSERT_TRUE(ui::testing::lastAlert());
            EXPECT_EQ(ui::testing::lastAlert()->title(), c.alert);
        } else {
            EXPECT_FALSE(ui::testing::lastAlert());
        }
    }
}

TEST_F(LoginPayCommandsTest, SystemShareTextOnlyForLinks) {
    for (const auto& [content, sheet] : std::vector<std::pair<std::string, bool>>{
             {"https://shop.example.com/a", true}, {"a plain sentence", false}}) {
        auto h = harness(Value::object(), Value::object());
        auto screen = std::make_shared<ui::ViewController>();
        // A new screen for each row has presented nothing yet, so a sheet found on it belongs to
        // this call. The container moves along, because the screen to present on is found from
        // where it hangs.
        m_window->setRootViewController(screen);
        h->container().removeFromSuperview();
        screen->view()->addSubview(h->container().shared_from_this());
        h->call(Value{{"methodName", "systemShareTxt"}, {"content", content}});
        EXPECT_EQ(screen->presentedViewController() != nullptr, sheet) << content;
    }
}

// The payment facade pays nothing here: the commands check their arguments, alert or keep the
// answer's function, and never answer.
TEST_F(LoginPayCommandsTest, PaymentCommandsAlertOrStaySilent) {
    struct Case {
        const char* what;
        Value body;
        const char* alert;            // "": none
        const char* apResultCallback; // what "pay" kept
    };
    // The first two rows show the order of the steps in "pay": a missing type stops it before the
    // function is kept, while a missing order is noticed only afterwards, so "p" stays. WXPay
    // names just the absent arguments, joined by commas: price is given, so productName and
    // outtradeNo are listed. WXPay and SetUPPay never fill apResultCallback.
    const std::vector<Case> cases = {
        {"pay without type",
         {{"methodName", "pay"}, {"callbackMethod", "p"}, {"order", "o"}},
         "缺少支付平台信息，无法支付",
         ""},
        {"pay without order",
         {{"methodName", "pay"}, {"callbackMethod", "p"}, {"paytype", "alipay"}},
         "订单信息为空，无法支付",
         "p"},
        {"Alipay in any case",
         {{"methodName", "pay"}, {"callbackMethod", "p"}, {"paytype", "aLiPay"}, {"order", "a=1&b=2"}},
         "",
         "p"},
        {"WeChat Pay",
         {{"methodName", "pay"},
          {"callbackMethod", "w"},
          {"paytype", "weixin"},
          {"order", R"({"prepayid":"x"})"}},
         "",
         "w"},
        {"an unlisted type keeps the function",
         {{"methodName", "pay"}, {"callbackMethod", "u"}, {"paytype", "card"}, {"order", "o"}},
         "",
         "u"},
        {"WXPay lists what is missing",
         {{"methodName", "WXPay"}, {"callbackMethod", "x"}, {"price", 3}},
         "缺少productName,outtradeNo参数,无法完成交易",
         ""},
        {"WXPay with everything",
         {{"methodName", "WXPay"},
          {"callbackMethod", "x"},
          {"productName", "n"},
          {"price", "1.00"},
          {"outtradeNo", "T1"}},
         "",
         ""},
        {"SetUPPay", {{"methodName", "SetUPPay"}, {"callbackMethod", "u"}, {"tn", "201"}}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both payment switches are on, so a row's silence does not come from a closed gate.
        auto h = harness(Value{{"is_pay", "1"}, {"isOpenUPPay", "1"}}, Value::object());
        // Form A alerts show from the root screen of the container's window.
        h->container().removeFromSuperview();
        m_window->rootViewController()->view()->addSubview(h->container().shared_from_this());
        const auto answers = h->call(c.body);
        // Gives an alert that comes with a delay one second to show before the checks.
        h->scheduler().advance(1);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(h->container().bridgeFields().apResultCallback, c.apResultCallback);
        if (*c.alert) {
            ASSERT_TRUE(ui::testing::lastAlert());
            EXPECT_EQ(ui::testing::lastAlert()->title(), "提示");
            EXPECT_EQ(ui::testing::lastAlert()->message(), c.alert);
        } else {
            EXPECT_FALSE(ui::testing::lastAlert());
        }
    }
    // The payment services' return addresses are not theirs to take.
    EXPECT_FALSE(AboutRm::apCallbackURL("shop://safepay/?result=9000"));
    // False leaves the address to the other handlers of an incoming URL.
    EXPECT_FALSE(AboutRm::UPPayCallbackURL("shop://uppayresult?code=success"));
}

// "IAP" answers from the site's verdict, order before product; "RestoredIAP" the trimmed receipt.
TEST_F(LoginPayCommandsTest, PurchaseAndRestoreAnswerThePage) {
    net::testing::ScopedFakeReachability online;
    support::LoopbackServer site;
    // The site's codeState is "0", yet the answer expected below begins with "1": the page gets
    // the command's own result, not the site's code.
    site.server().Post("/cb", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"codeState":"0"})", "application/json");
    });
    // PORTICO_RECEIPT_HOST points here, so the receipt check stays on this machine.
    site.server().Post("/verifyReceipt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    ASSERT_TRUE(site.start());
    ::setenv("PORTICO_RECEIPT_HOST", site.url("").c_str(), 1);
    auto h = harness(Value{{"is_pay", "1"}}, Value::object());
    // Has to follow harness(), which sets a script of its own and would overwrite this one.
    sdk::testing::setScript(
        Value{{"store", {{"installed", true}, {"answers", Value::array({Value{{"receipt", "R"}}})}}}});
    h->call(Value{{"methodName", "IAP"},
                  {"callbackMethod", "paid"},
                  {"CBUrl", site.url("/cb")},
                  {"orderId", "ORDER"},
                  {"productId", "PRODUCT"}});
    // Runs the scheduler until exactly this script has been evaluated, and returns false if ten
    // seconds pass first. It searches the scripts from the start, so an answer that has already
    // arrived counts too.
    auto answered = [&](const std::string& expected) {
        return h->scheduler().runUntil(
            [&] {
                for (const auto& s : h->engine().evaluatedScripts())
                    if (s == expected) return true;
                return false;
            },
            std::chrono::seconds(10));
    };
    // The fields are the result, the order, the product and the receipt in Base64: the single byte
    // "R" is 0x52, which encodes to "Ug==".
    EXPECT_TRUE(answered(BridgeHarness::answer("paid", "1,ORDER,PRODUCT,Ug==")));
    // A restore answers with the receipt alone, the same text as the last field of the purchase.
    h->call(Value{{"methodName", "RestoredIAP"}, {"callbackMethod", "restored"}});
    EXPECT_TRUE(answered(BridgeHarness::answer("restored", "Ug==")));
    ::unsetenv("PORTICO_RECEIPT_HOST");
}

} // namespace
} // namespace portico
