// Browser, application and chat commands against a fake launcher: names and codes, the switch for
// other applications, and the schemes never handed to the desktop.
#include "helpers/BridgeHarness.h"
#include "platform/device/testing/FakeDevices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/sdk/ChatService.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;

// Runs the commands that open browsers, other applications and the chat screen against fake
// devices, whose launcher records what was opened, spawned or asked about. Each test compares two
// results: the answer the page gets through its callback, and what reached the launcher. The
// fixture opens the needed gates and turns on the switch for other applications, so a test that
// wants it off must turn it off itself. Handlers and programs have to be registered before the
// command that relies on them is sent.
struct Apps {
    explicit Apps(Value settings = Value::object()) : harness(withGates(std::move(settings))) {
        // Set after the harness is built, so it overrides whatever value the container took from
        // the settings.
        harness.container().bridgeFields().isOpenOtherApp = true;
    }
    // The gates are written last and win over the same keys in the caller's settings; the other
    // settings pass through unchanged.
    static Value withGates(Value settings) {
        settings.update({{"isCheckAppInstalled", "1"}, {"JSControlOpenUrl", "1"}});
        return settings;
    }
    // Works on its own copy of the body and puts in the callback name "cb", the one
    // otherAppAnswered() expects.
    Answers call(Value body) {
        body["callbackMethod"] = "cb";
        return harness.call(body);
    }
    // Must stay above the harness: members are built in this order and destroyed in reverse, so
    // the fake devices are there for the harness's whole life.
    device::testing::ScopedFakeDevices devices;
    BridgeHarness harness;
};

// A list of exactly one answer, so comparing with it also fails when a command answers twice or
// not at all.
Answers otherAppAnswered(const std::string& text) {
    return {BridgeHarness::answer("cb", text)};
}

TEST(OtherAppCommands, BrowsersByNameAndTheirCodes) {
    struct Case {
        const char* type;
        const char* url;
        bool chrome;
        const char* code;
        std::vector<std::string> opened;
    };
    const char* page = "https://shop.example.com/a";
    // Code "0" goes with a browser that was started and "2" with nothing started. An empty type
    // acts like "Safari", and "Google" depends on the program being present. The last two rows use
    // a browser that works in the first row, so their "2" comes from the address's scheme.
    for (const auto& c : std::vector<Case>{{"Safari", page, false, "0", {page}},
                                           {"", page, false, "0", {page}},
                                           {"Google", page, false, "2", {}},
                                           {"Google", page, true, "0", {}},
                                           {"UC", page, false, "2", {}},
                                           {"QQ", page, false, "2", {}},
                                           {"Safari", "javascript:alert(1)", false, "2", {}},
                                           {"Safari", "file:///etc/passwd", false, "2", {}}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.url);
        Apps apps;
        if (c.chrome) apps.devices.launcher().addProgram("google-chrome");
        EXPECT_EQ(apps.call({{"methodName", "openBrowser"}, {"url", c.url}, {"type", c.type}}),
                  otherAppAnswered(c.code));
        EXPECT_EQ(apps.devices.launcher().opened(), c.opened);
        // Chrome is started as a program of its own, so the "Google" row with code "0" has an
        // empty opened list and one spawned process.
        EXPECT_EQ(apps.devices.launcher().spawned().size(), c.chrome ? 1u : 0u);
    }
}

TEST(OtherAppCommands, OpeningNeedsTheSwitch) {
    Apps apps;
    // The container on a screen in a window, where its alerts show.
    auto owner = std::make_shared<ui::ViewController>();
    owner->view()->addSubview(
        std::static_pointer_cast<ui::View>(apps.harness.container().shared_from_this()));
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(owner);
    window->makeKeyAndVisible();
    apps.devices.launcher().addHandler("weixin");
    // Type 0 turns the switch off through the command itself, undoing what the fixture's
    // constructor set.
    apps.harness.call({{"methodName", "ControlOpenApp"}, {"type", 0}});
    // With the switch off the page gets no answer at all, not even a failure code; the user sees
    // an alert instead.
    EXPECT_EQ(apps.call({{"methodName", "openBrowser"}, {"url", "https://a.example/"}}), Answers{});
    EXPECT_EQ(apps.call({{"methodName", "openApp"}, {"urlScheme", "weixin://"}}), Answers{});
    EXPECT_TRUE(apps.devices.launcher().opened().empty());
    const auto alerts = ui::testing::alertHistory();
    // Stops the test here when no alert was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "没有开启打开其他APP功能");
    // Asking is no opening: it does not need the switch.
    EXPECT_EQ(apps.call({{"methodName", "checkAppInstalled"}, {"urlScheme", "weixin://"}}),
              otherAppAnswered("{code:1,app:weixin://}"));
}

// The switch starts as the setting "isOpenOtherApp" when the container makes its first window.
TEST(OtherAppCommands, TheSwitchStartsAsTheSetting) {
    // Uses a bare harness because Apps would set the field to true and hide what the setting did.
    for (const char* setting : {"1", "0"}) {
        BridgeHarness harness(Value{{"isOpenOtherApp", setting}});
        EXPECT_EQ(harness.container().bridgeFields().isOpenOtherApp, std::string(setting) == "1") << setting;
    }
}

TEST(OtherAppCommands, ApplicationsBySchemeEchoTheScheme) {
    struct Case {
        std::string scheme;
        bool handler;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"weixin://", true, "1"},
        {"weixin://", false, "0"},
        {"Weixin://dl/chat", true, "1"}, // schemes are compared in lower case
        {"weixin", true, "0"},           // no scheme at all
        {"file:///etc/passwd", true, "0"},
        {"javascript:alert(1)", true, "0"},
        {"data:text/plain,x", true, "0"},
        {"smb://server/share", true, "0"},
        {"portico-resource://x", true, "0"},
        {std::string(10240, 'a') + "://", false, "0"},
        // Only the schemes the customer lists for this (and WeChat's and Alipay's): not any program
        // the desktop happens to have a handler for, and never the application's own scheme.
        {"taobao://item?id=1", true, "1"},
        {"ssh://attacker.example/", true, "0"},
        {"vscode://file/etc/passwd", true, "0"},
        {"steam://run/1", true, "0"},
        {"magnet:?xt=urn:btih:0", true, "0"},
        {"trash:///", true, "0"},
        {"shopapp://url=https://evil.example/", true, "0"},
        {"weixin://x\nssh://attacker.example/", true, "0"},
        {"taobao://item\r", true, "0"},
    };
    // The customer lists the applications it asks about; its own scheme among them is still refused.
    const Value info = {
        {"LSApplicationQueriesSchemes", Value::array({"taobao", "shopapp", "ssh-not"})},
        {"CFBundleURLTypes", Value::array({{{"CFBundleURLName", "QZMUrlScheme"},
                                            {"CFBundleURLSchemes", Value::array({"shopapp"})}}})}};
    // Each case gets fresh fakes, so the opened list holds only what this scheme caused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme.substr(0, 40));
        Apps apps;
        const std::string bundle = fnd::joinPath(fnd::Paths::home(), "bundle");
        ASSERT_TRUE(fnd::ensureDirectory(bundle).ok());
        ASSERT_TRUE(fnd::plist::writeXmlFile(bundle + "/Info.plist", info).ok());
        // The list of schemes to ask about and the application's own scheme come from this
        // Info.plist, so the bundle is put in place before the first command.
        fnd::Bundle::setMain(bundle);
        // Handlers are registered for the refused schemes too. A "0" for "ssh" or "steam"
        // therefore shows that the scheme itself was refused, not that the desktop had no program
        // for it.
        if (c.handler) {
            for (const char* scheme : {"weixin", "file", "javascript", "data", "smb", "portico-resource",
                                       "taobao", "ssh", "vscode", "steam", "magnet", "trash", "shopapp"})
                apps.devices.launcher().addHandler(scheme);
        }
        const std::string answer = "{code:" + c.code + ",app:" + c.scheme + "}";
        EXPECT_EQ(apps.call({{"methodName", "checkAppInstalled"}, {"urlScheme", c.scheme}}),
                  otherAppAnswered(answer));
        EXPECT_EQ(apps.call({{"methodName", "openApp"}, {"urlScheme", c.scheme}}), otherAppAnswered(answer));
        // Checked after both commands: a single entry for code "1" shows that "checkAppInstalled"
        // opened nothing and "openApp" opened once, with the address unchanged.
        EXPECT_EQ(apps.devices.launcher().opened(),
                  c.code == "1" ? std::vector<std::string>{c.scheme} : std::vector<std::string>{});
        // The main bundle is set globally, so it is put back before the next case or test looks at
        // it.
        fnd::Bundle::resetMain();
    }
    // Refused schemes are not even asked about.
    Apps apps;
    apps.call({{"methodName", "checkAppInstalled"}, {"urlScheme", "file:///"}});
    EXPECT_TRUE(apps.devices.launcher().askedSchemes().empty());
}

// Starting another application or a browser waits on the desktop: that happens on a worker, never
// while the command runs on the main queue, and the page's answer follows on the main queue.
TEST(OtherAppCommands, OpeningWaitsOnAWorkerNotOnTheMainQueue) {
    Apps apps;
    apps.devices.launcher().addHandler("weixin");
    auto& fake = apps.harness.engine();
    const auto before = fake.evaluatedScripts().size();
    // Posts straight to the engine instead of using apps.call(), which returns the finished answer
    // of an opening and so leaves no moment in which the work is still waiting.
    fake.postMessage("local_tevlan_obj",
                     {{"methodName", "openApp"}, {"urlScheme", "weixin://"}, {"callbackMethod", "cb"}},
                     BridgeHarness::kOrigin, true);
    fake.postMessage(
        "local_tevlan_obj",
        {{"methodName", "openBrowser"}, {"url", "https://a.example/"}, {"callbackMethod", "cb2"}},
        BridgeHarness::kOrigin, true);
    EXPECT_TRUE(apps.devices.launcher().opened().empty()); // the commands have run; the opening waits
    EXPECT_EQ(fake.evaluatedScripts().size(), before);
    // Lets the waiting openings and their answers run; both then appear in the order in which the
    // commands were posted.
    apps.harness.scheduler().runPending();
    EXPECT_EQ(apps.devices.launcher().opened(),
              (std::vector<std::string>{"weixin://", "https://a.example/"}));
    const auto scripts = fake.evaluatedScripts();
    EXPECT_EQ(
        std::vector<std::string>(scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end()),
        (Answers{BridgeHarness::answer("cb", "{code:1,app:weixin://}"), BridgeHarness::answer("cb2", "0")}));
}

TEST(OtherAppCommands, PaymentAppsAndTheConfiguredBrowser) {
    Apps apps(Value{{"BrowserType", ""}});
    // Only "wechat" has a handler, so "checkWX" answers "1" and "checkZFB" answers "0".
    apps.devices.launcher().addHandler("wechat");
    EXPECT_EQ(apps.call({{"methodName", "checkWX"}}), otherAppAnswered("1"));
    EXPECT_EQ(apps.call({{"methodName", "checkZFB"}}), otherAppAnswered("0"));
    // Only what an address cannot hold is escaped; "%20" stays.
    apps.harness.call(
        {{"methodName", "awakeOtherWebview"}, {"webviewUrl", "https://a.example/x y%20z?q=你"}});
    // An empty address falls back to the harness's own page, which is the second entry expected
    // below.
    apps.harness.call({{"methodName", "awakeOtherWebview"}, {"webviewUrl", ""}});
    // The space becomes "%20" and "你" its three UTF-8 bytes "%E4%BD%A0", while the "%20" already
    // there is not turned into "%2520".
    EXPECT_EQ(apps.devices.launcher().opened(),
              (std::vector<std::string>{"https://a.example/x%20y%20z?q=%E4%BD%A0", BridgeHarness::kPage}));
    // A browser number the settings do not know opens nothing.
    Apps unknown(Value{{"BrowserType", "5"}});
    unknown.harness.call({{"methodName", "awakeOtherWebview"}, {"webviewUrl", "https://a.example/"}});
    EXPECT_TRUE(unknown.devices.launcher().opened().empty());
}

TEST(OtherAppCommands, ChatScreenGoesOntoTheOwnersNavigation) {
    Apps apps(Value{{"isOpenMeiQiaSdk", "1"}});
    auto owner = std::make_shared<ui::ViewController>();
    // The command reaches the navigation through the screen that holds the container, so the
    // container has to sit in the owner's view and the owner in a navigation controller before the
    // call.
    owner->view()->addSubview(
        std::static_pointer_cast<ui::View>(apps.harness.container().shared_from_this()));
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->setViewControllers({owner}, ui::Animated::No);
    EXPECT_TRUE(apps.call({{"methodName", "OpenMQChat"}, {"customizedId", "customer-7"}}).empty());
    auto chat = std::dynamic_pointer_cast<sdk::MQChatViewController>(navigation->topViewController());
    // The cast gives null when the top screen is of another type, so the test stops before using
    // it.
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->customizedId(), "customer-7");
}

} // namespace
} // namespace portico
