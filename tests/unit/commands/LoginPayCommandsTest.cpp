#include "accounts/SocialHandBack.h"
#include "accounts/WXLoginAndShare.h"
#include "helpers/BridgeHarness.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Plist.h"
#include "platform/sdk/SdkScript.h"
#include "platform/sdk/SocialClients.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"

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
        bool openURL(const std::string& url, const std::string&) override { return handleSocialOpenURL(url); }
    };
    // The harness, then the WeChat id in the Info.plist, WeChat registered and scripted.
    std::unique_ptr<BridgeHarness> harness(const Value& settings, const Value& wechat) {
        auto made = std::make_unique<BridgeHarness>(settings);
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
        sdk::WXApi::registerApp("wxdemo01", "");
        sdk::testing::setScript(Value{{"wechat", wechat}});
        ui::Application::sharedApplication().setDelegate(std::make_shared<HandBacks>());
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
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
        h->scheduler().runUntil([&] { return h->engine().evaluatedScripts().size() >= c.answers.size(); },
                                std::chrono::seconds(5));
        h->scheduler().runPending();
        const auto scripts = h->engine().evaluatedScripts();
        std::vector<std::string> answers;
        for (const auto& s : scripts)
            if (s.find("__porticoAnswer") != std::string::npos) answers.push_back(s);
        EXPECT_EQ(answers, c.answers);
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
        m_window->setRootViewController(screen);
        h->container().removeFromSuperview();
        screen->view()->addSubview(h->container().shared_from_this());
        h->call(Value{{"methodName", "systemShareTxt"}, {"content", content}});
        EXPECT_EQ(screen->presentedViewController() != nullptr, sheet) << content;
    }
}

} // namespace
} // namespace portico
