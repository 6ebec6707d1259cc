// Every page, bar, window, device and system command called by a real page on WebKitGTK: the answer
// arrives exactly in the function of the frame that called, or the effect shows on the recording
// screen, the root container, the windows or the fake device services.
#include "app/AppDelegate.h"
#include "app/SliderViewController.h"
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "core/KeyChainStore.h"
#include "core/NotificationNames.h"
#include "core/UUID.h"
#include "gtk/DesktopClipboard.h"
#include "helpers/RecordingScreen.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/device/testing/FakeDevices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/sdk/PushService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using testing::ContainerPage;
using testing::RecordingScreen;
using testing::RecordingTabBar;
using Frame = ContainerPage::Frame;

// The getVersion row expects 2.5.1, the short version string given here. The build number is not
// in this list: getBuild answers from the buildVersion setting, which kAllOpen sets to 77.
constexpr const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>org.portico.test</string>
<key>CFBundleShortVersionString</key><string>2.5.1</string>
</dict></plist>)";

// Runs the real command table against a real page. SetUp prepares what outlives a single test (the
// shared command table, the main bundle, the home folder), open() builds the screens and loads the
// page, and the tests then send commands through call() or post(). Each test has to call open()
// itself, because page, screen, tabs, window and root are null until then.
class BridgeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::testing::reset();
        portico::testing::resetBridgeCommandTable();
        // The table is a shared instance that survives from test to test, so it is reset before
        // the commands are plugged in again.
        ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
        bundleDir = portico::testing::makeTempFolder("commands-it");
        ASSERT_TRUE(fnd::writeFileAtomically(bundleDir + "/Info.plist", kInfoPlist).ok());
        fnd::Bundle::setMain(bundleDir);
        // The home folder lies inside the bundle folder, so the single remove_all in TearDown
        // clears both.
        fnd::Paths::setHome(bundleDir + "/home");
        sdk::testing::resetPush();
    }
    // The screens, the window and the page are let go before the shared delegate, controller and
    // settings are reset, so they are not torn down over state that has already been replaced. The
    // folder goes last, once the main bundle and the home no longer point into it.
    void TearDown() override {
        screen.reset();
        window.reset();
        tabs.reset();
        page.reset();
        portico::testing::resetAppDelegate();
        portico::testing::resetSliderViewController();
        portico::testing::resetSettings();
        fnd::Bundle::resetMain();
        fnd::Paths::resetHome();
        std::filesystem::remove_all(bundleDir);
    }

    // The bridge page in a container shown by a recording screen in the tab of a tab bar, in a window,
    // under a root container.
    ContainerPage& open(const Value& settings) {
        Value all = {{"MainUrl", server.url("/index.html")}};
        // The caller's settings are laid over the default, so a test may replace MainUrl as well.
        // With an empty object only MainUrl is set, which is what the closed gates test relies on.
        all.update(settings);
        // The settings are installed before the shared controller and the container are made, so
        // whatever these read while being built already comes from this test's values.
        portico::testing::installSettings(all);
        root = SliderViewController::sharedSliderController();
        page = std::make_unique<ContainerPage>();
        screen = RecordingScreen::showing(page->container());
        tabs = std::make_shared<RecordingTabBar>();
        tabs->setViewControllers({screen});
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        ContainerPage::serveBridgePage(server);
        // This is an EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a reference. A failed load is reported, but the test
        // goes on.
        EXPECT_TRUE(page->loadBridgePage(server));
        return *page;
    }

    // Posts the body from the top page without waiting for an answer.
    void post(Value body) {
        // The body is taken by value, so the default callback is added to a copy. A test that
        // names its own callbackMethod keeps it.
        if (!body.contains("callbackMethod")) body["callbackMethod"] = "answered";
        // The list is emptied in the same script that makes the call, so answers[0] afterwards is
        // the first answer to arrive since this call. JSON text is a valid script expression and
        // needs no further quoting. The closing "true" gives the evaluation a plain result,
        // whatever the bridge function returns.
        page->evaluate("answers=[];QZMJSBridge(" + body.dump() + "),true");
    }

    // Members are destroyed in reverse order. The root controller, which TearDown leaves in place,
    // therefore goes while the fake devices, the reachability, the keychain and the server still
    // exist.
    support::LoopbackServer server;
    fnd::testing::ScopedMemoryKeychain keychain;
    // Both network commands are answered from this state but spell it differently: getNetworkType
    // expects "WiFi" and getNetType expects "Wifi".
    net::testing::ScopedFakeReachability reachability{net::NetworkStatus::ReachableViaWiFi};
    device::testing::ScopedFakeDevices devices;
    std::string bundleDir;
    std::unique_ptr<ContainerPage> page;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<RecordingTabBar> tabs;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SliderViewController> root;
};

// Mostly switches, where "1" opens the gate of a command. Some entries are data that the tests
// check or the screens need, such as buildVersion, the bar colour and the single tab in Tabbar.
const Value kAllOpen = {{"JSControlTabBar", "1"},
                        {"JSControlNavBar", "1"},
                        {"JSControlLeftView", "1"},
                        {"JSControlOrientation", "1"},
                        {"jsControlRefresh", "1"},
                        {"is_bottom_menu", "1"},
                        {"tabBackgroundType", "1"},
                        {"is_nav_menu", "1"},
                        {"apiNewWind", "1"},
                        {"isReadResource", "1"},
                        {"JSControlDeviceID", "1"},
                        {"JSControlCleanCache", "1"},
                        {"JSControlCopy", "1"},
                        {"JSControlOpenUrl", "1"},
                        {"JSControlPushTag", "1"},
                        {"is_fingerprint", "1"},
                        {"JSCopyText", "1"},
                        {"JSGetNetworkType", "1"},
                        {"isCheckAppInstalled", "1"},
                        {"IsBrightness", "1"},
                        {"isNetwork", "1"},
                        {"isPhoneInfo", "1"},
                        {"jsAudioSwitch", "1"},
                        {"isJsScreenshot", "1"},
                        {"isOpenOtherApp", "1"},
                        {"buildVersion", "77"},
                        {"NavBarBgColor", "FF0000"},
                        {"NavBarAlpha", "1"},
                        {"BrowserType", "0"},
                        {"Tabbar", Value::array({{{"btn_txt", "首页"}, {"btn_url", "http://127.0.0.1/"}}})}};

// The top window's page can call the bridge.
bool topReady(ContainerPage& page) {
    // Applying typeof to a name that does not exist gives 'undefined' instead of throwing, so this
    // can be polled while the page is still loading.
    return page.evaluate("document.readyState==='complete'&&typeof QZMJSBridge==='function'") == Value(true);
}

// The user info of each notification of one name posted while it lives.
struct Posted {
    // The observer's callback holds this object's address, so a Posted must stay where it was made
    // and must not be copied or moved.
    explicit Posted(const char* name)
        : observer(fnd::NotificationCenter::defaultCenter().addObserver(
              name, [this](const fnd::Notification& n) { userInfo.push_back(n.userInfo); })) {}
    bool saw(const Value& info) const {
        // The whole user info has to match, so an extra key or a value of another type counts as
        // not seen.
        return std::find(userInfo.begin(), userInfo.end(), info) != userInfo.end();
    }
    // Declared before the observer on purpose: the list exists before the first notification can
    // arrive, and it is destroyed only after the observer has gone.
    std::vector<Value> userInfo;
    fnd::NotificationCenter::Observer observer;
};

bool recorded(const std::shared_ptr<RecordingScreen>& screen, const std::string& prefix) {
    // Matches calls that start with the prefix, so a row can give the name alone or the name with
    // its argument. The calls pile up over the whole test: a new row needs a prefix that no
    // earlier row has already caused, or it passes at once.
    for (const auto& call : screen->calls)
        if (call.rfind(prefix, 0) == 0) return true;
    return false;
}

// One page and one set of fakes serve the whole test, so state carries over from step to step.
// First come the commands that answer at once, then those that answer late or not at all, then
// those known by their effect, and last the closing of a second window.
TEST_F(BridgeCommandsTest, EveryCommandAnswersOrActs) {
    auto& p = open(kAllOpen);
    devices.launcher().addHandler("weixin");
    // These two schemes let checkAppInstalled, openApp and checkWX succeed. No other handler is
    // added, and checkZFB is expected to answer 0.
    devices.launcher().addHandler("wechat");
    devices.clipboard().setString("剪贴板");
    // 0.25 has an exact binary form and is answered with six decimals, as "0.250000". The
    // setBrightness row later compares 0.75 with ==, which is exact for the same reason.
    ui::Screen::mainScreen().setBrightness(0.25);
    // The first run after installation: the start-up set the flag.
    fnd::UserDefaults::standardUserDefaults().removeObjectForKey("firstOpen");
    KeyChainStore::saveFirstLoad();
    // What the cache cleaning removes, and the application delegate that keeps the audio switch.
    const std::string cached = fnd::Paths::tmp() + "/cached.bin";
    // The file must really exist first, since the cleanCache row only checks that it is gone and
    // would otherwise pass without any cleaning.
    ASSERT_TRUE(fnd::writeFileAtomically(cached, "x").ok());
    auto& app = AppDelegate::shareInstance();
    // The tabbarColor row sends no alpha and expects this one in the notification, written with
    // six decimals as "0.800000".
    tabs->setTabAlpha(0.8f);
    Posted tabbarColours(notification::kTabbarcolor);
    struct Answered {
        const char* command;
        Value body;
        std::function<bool(const std::string&)> ok;
    };
    // The expected text is copied into the returned check, which outlives this call inside the
    // table.
    auto is = [](std::string expected) { return [expected](const std::string& a) { return a == expected; }; };
    const std::string id = UUID::getUUID();
    // Where the exact answer depends on the machine, only its shape is checked. A cache size needs
    // a space just before its last character: "12 K" passes and "12K" does not.
    const std::vector<Answered> answered = {
        {"getDeviceIdentifier", Value::object(), is(id)},
        {"getBuild", Value::object(), is("77")},
        {"registerPushTag", {{"tag", "a,b"}}, is("0")},
        {"deletePushTags", {{"tag", "c"}}, is("0")},
        {"getNetworkType", Value::object(), is("WiFi")},
        {"checkAppInstalled", {{"urlScheme", "weixin://"}}, is("{code:1,app:weixin://}")},
        {"openApp", {{"urlScheme", "weixin://"}}, is("{code:1,app:weixin://}")},
        {"getClipboardText", Value::object(), is("剪贴板")},
        {"checkWX", Value::object(), is("1")},
        {"checkZFB", Value::object(), is("0")},
        {"getCacheSize", Value::object(),
         [](const std::string& a) { return a.size() > 2 && a[a.size() - 2] == ' '; }},
        {"getNetType", Value::object(), is("Wifi")},
        {"getVolume", Value::object(), is("0.500000")},
        {"getVersion", Value::object(), is("2.5.1")},
        {"openBrowser", {{"url", "https://example.org/"}, {"type", "Safari"}}, is("0")},
        {"brightness", Value::object(), is("0.250000")},
        {"phoneInfo", Value::object(),
         [](const std::string& a) {
             return a.find('\n') == std::string::npos && Value::parse(a).contains("IP");
         }},
        {"pushMsg", Value::object(), is("1")},
        {"CheckBiometrics", Value::object(), is("1")},
        {"CheckFirstInstall", Value::object(), is("1")},
        {"SetJPushAlias", {{"alias", "bob"}}, is("0")},
    };
    for (const auto& row : answered) {
        SCOPED_TRACE(row.command);
        // The table is const, so the method name is added to a copy of the row's body.
        Value body = row.body;
        body["methodName"] = row.command;
        const auto answer = p.call(body);
        // A missing answer ends the whole test, because the next line dereferences it. A wrong
        // answer only fails its own row and the loop goes on.
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(row.ok(*answer)) << *answer;
    }

    // Commands whose answer comes later, or never.
    {
        SCOPED_TRACE("fingerprint");
        // Posted rather than called: the answer comes only after finishVerify below, so waiting
        // for it here would hold up the very step that brings it about. The wait for verifying()
        // makes sure there is a check to finish.
        post({{"methodName", "fingerprint"}});
        ASSERT_TRUE(support::spinUntil([&] { return devices.biometrics().verifying(); }, 3s));
        devices.biometrics().finishVerify(device::VerifyOutcome::Match);
        EXPECT_TRUE(p.waitFor("answers[0]==='1'"));
    }
    {
        SCOPED_TRACE("monitorNetWork");
        post({{"methodName", "monitorNetWork"}});
        // The root's network type shows that the command has been handled. Posting the change any
        // earlier could miss the page's monitoring.
        ASSERT_TRUE(support::spinUntil([&] { return root->networkType() == "Wifi"; }, 3s));
        fnd::NotificationCenter::defaultCenter().post(notification::kNetworkReachabilityChangedNotification,
                                                      0);
        EXPECT_TRUE(p.waitFor("answers[0]==='未连接'"));
        post({{"methodName", "CloseMonitorNetWork"}});
        // Closing the monitor shows no effect to wait for, so the command is simply given time to
        // arrive. Its post also emptied the list, so after the second change a count of 0 means
        // that nothing more was reported.
        support::spinFor(200ms);
        fnd::NotificationCenter::defaultCenter().post(notification::kNetworkReachabilityChangedNotification,
                                                      1);
        support::spinFor(200ms);
        EXPECT_EQ(p.evaluate("answers.length"), Value(0));
    }
    {
        SCOPED_TRACE("MonitorScreenshot");
        post({{"methodName", "MonitorScreenshot"}, {"open", 1}});
        support::spinFor(200ms);
        fnd::NotificationCenter::defaultCenter().post(ui::kApplicationUserDidTakeScreenshotNotification);
        // The count is checked along with the text, because the answer is an empty string and must
        // come exactly once.
        EXPECT_TRUE(p.waitFor("answers.length===1&&answers[0]===''"));
    }
    {
        SCOPED_TRACE("GetRegistrationID");
        post({{"methodName", "GetRegistrationID"}});
        support::spinFor(300ms);
        EXPECT_EQ(p.evaluate("answers.length"), Value(0)); // not registered: no answer
    }

    // Commands that act.
    struct Acted {
        const char* command;
        Value body;
        std::function<bool()> seen;
    };
    auto& container = p.container();
    // The order of the rows matters. ReplacementResource proves something only because the row
    // before it cleared the flag, CloseTopWindow needs the window that OpenWindow made, and the
    // sound and vibration counts of 1 hold only while each command is sent once. Arguments can be
    // turned round on the way: show 0 is recorded as jsHiddenTabbar 1, and show 1 as
    // jsHiddenNavBar 0.
    const std::vector<Acted> acted = {
        {"controlBottomTabLayout",
         {{"show", 0}, {"foreve", 1}},
         [&] { return recorded(screen, "jsHiddenTabbar 1") && !root->showTabBar; }},
        {"controllNavigateLayout",
         {{"show", 1}, {"foreve", 1}},
         [&] { return recorded(screen, "jsHiddenNavBar 0") && root->showNavBar; }},
        {"controlLeftMenuLayout", {{"show", 1}}, [&] { return recorded(screen, "jsShowLeftView 1"); }},
        {"setScreenOrientation", {{"orientation", "1"}}, [&] { return root->foreverOrientation() == "1"; }},
        {"ctrlNavLeftBtnFun", {{"funcNum", "6"}}, [&] { return recorded(screen, "jsCtrlNavLeftBtnFun 6"); }},
        {"ctrlNavRightBtnFun",
         {{"funcNum", "7"}},
         [&] { return recorded(screen, "jsCtrlNavRightBtnFun 7"); }},
        {"setStatusBarHidden", {{"hidden", 0}, {"forever", 1}}, [&] { return root->sBarHidden; }},
        {"tabbarColor",
         {{"color", "00FF00"}},
         [&] {
             // Only the colour was sent; the alpha comes from the tab bar and forever is filled in
             // as true.
             return tabbarColours.saw({{"color", "00FF00"}, {"alpha", "0.800000"}, {"forever", true}});
         }},
        {"tabbarAlpha",
         {{"alpha", "0.5"}, {"forever", 1}},
         [&] {
             // Here the notification carries the values just as the page sent them: the alpha
             // stays a string and forever stays the number 1, which is not equal to true.
             return tabbarColours.saw({{"alpha", "0.5"}, {"forever", 1}});
         }},
        {"navbarColor", {{"color", "00FF00"}}, [&] { return recorded(screen, "jsChangeNabbarColor"); }},
        {"downRefresh", {{"open", 1}, {"forever", 1}}, [&] { return container.bridgeFields().refState; }},
        {"ChangeTabbar",
         {{"content", "{\"itemId\":1}"}},
         [&] { return recorded(screen, "jsChangeTabbarBtnTitle"); }},
        {"tabbarForeverHidden", Value::object(),
         [&] { return recorded(screen, "jscontrolTabbarForeverHidden"); }},
        {"navbarForeverHidden", Value::object(),
         [&] { return recorded(screen, "jscontrolNavbarForeverHidden"); }},
        {"navbarAlpha",
         {{"alpha", 0.5}, {"foreve", 1}},
         [&] { return container.bridgeFields().navAlpha == 0.5; }},
        {"navbarTitle", {{"title", "标题"}}, [&] { return recorded(screen, "jsChangeNavbarString 标题"); }},
        {"SlideHideTab", {{"open", 1}}, [&] { return recorded(screen, "jsSlideHideTab 1"); }},
        {"SlideHideNav", {{"open", 1}}, [&] { return recorded(screen, "jsSlideHideNav 1"); }},
        {"ControlSlide", {{"funt", 1}}, [&] { return root->swipeFun == 1; }},
        {"UNReplacementResource", Value::object(), [&] { return !container.isWKRegisterScheme; }},
        {"ReplacementResource", Value::object(), [&] { return container.isWKRegisterScheme; }},
        {"StatusBarTextColor",
         {{"style", "0"}},
         [] {
             return ui::Application::sharedApplication().statusBarStyle() == ui::StatusBarStyle::LightContent;
         }},
        {"cleanCache", Value::object(), [&] { return !fnd::fileExists(cached); }},
        {"copyUrlToClipboard", Value::object(),
         [&] { return devices.clipboard().text() == server.url(ContainerPage::kBridgePage); }},
        {"awakeOtherWebview",
         {{"webviewUrl", "https://example.org/x"}},
         [&] {
             // Only the last address is compared, because earlier rows also open things. The check
             // for an empty list comes first, since back() on an empty list is undefined.
             return !devices.launcher().opened().empty() &&
                    devices.launcher().opened().back() == "https://example.org/x";
         }},
        {"copyText", {{"content", "O'Brien"}}, [&] { return devices.clipboard().text() == "O'Brien"; }},
        {"setBrightness",
         {{"brightness", 0.75}},
         [] { return ui::Screen::mainScreen().brightness() == 0.75; }},
        {"setVolume", {{"volume", 0.3}}, [&] { return devices.volume().volume == 0.3; }},
        {"msgRing", Value::object(), [&] { return devices.sounds().messageSounds == 1; }},
        {"UnlockScreen",
         {{"unlock", 1}},
         [] { return ui::Application::sharedApplication().isIdleTimerDisabled(); }},
        {"AudioPlayBG", {{"open", 1}}, [&] { return app.AudioPlayBG; }},
        {"Vibration", Value::object(), [&] { return devices.sounds().vibrations == 1; }},
        {"ControlOpenApp", {{"type", 0}}, [&] { return !container.bridgeFields().isOpenOtherApp; }},
        {"OpenWindow",
         {{"url", server.url("/bridge-child.html")}},
         [&] { return container.webArray().size() == 2 && topReady(p); }},
        {"CloseTopWindow", Value::object(), [&] { return container.webArray().size() == 1; }},
    };
    for (const auto& row : acted) {
        SCOPED_TRACE(row.command);
        Value body = row.body;
        body["methodName"] = row.command;
        // The script runs in the top window's page. After OpenWindow that is the child page, so
        // CloseTopWindow is sent by the window it closes; this is why the OpenWindow row also
        // waits for topReady.
        post(body);
        // Generous: a new window's page may hold a script evaluation until it has loaded.
        EXPECT_TRUE(support::spinUntil(row.seen, 15s));
    }
    {
        SCOPED_TRACE("CloseTopWindowRefresh");
        // The window is opened natively this time, and the command is posted only once its page
        // can call the bridge. The number of windows then goes from 2 back to 1.
        container.openNewWindowWithUrl(server.url("/bridge-child.html"));
        ASSERT_TRUE(support::spinUntil([&] { return container.webArray().size() == 2 && topReady(p); }, 15s));
        post({{"methodName", "CloseTopWindowRefresh"}});
        EXPECT_TRUE(support::spinUntil([&] { return container.webArray().size() == 1; }, 15s));
    }
}

TEST_F(BridgeCommandsTest, AChildFrameIsAnsweredInItself) {
    auto& p = open(kAllOpen);
    EXPECT_EQ(p.call({{"methodName", "getBuild"}}, Frame::Child), std::optional<std::string>("77"));
    // The top page keeps its own list, which must stay empty when the child frame is the one that
    // called.
    EXPECT_EQ(p.evaluate("answers.length"), Value(0));
}

TEST_F(BridgeCommandsTest, ClosedGatesShowTheirAlertOfEitherForm) {
    auto& p = open(Value::object());
    // No answer within half a second is the expected result here: the closed gate shows an alert
    // instead.
    EXPECT_EQ(p.call({{"methodName", "getDeviceIdentifier"}}, Frame::Top, 500ms), std::nullopt);
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->message(), "没有开启获取设备标识符功能");
    EXPECT_EQ(ui::testing::lastAlert()->presentingViewController(), window->rootViewController()); // form A
    // The first alert is dismissed before the next command, so the second one does not come up
    // over it.
    ui::testing::lastAlert()->tapAction("确定");
    EXPECT_EQ(p.call({{"methodName", "openApp"}, {"urlScheme", "weixin://"}}, Frame::Top, 500ms),
              std::nullopt);
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->message(),
              "没有开启检测和打开APP功能"); // form B, over the top screen
    // The refused openApp must not have reached the launcher either.
    EXPECT_TRUE(devices.launcher().opened().empty());
}

// The display's own clipboard, through the page: texts come back exactly.
TEST_F(BridgeCommandsTest, TheDisplayClipboardKeepsTextsExactly) {
    // install hands back the clipboard it replaces, which is kept so that it can be put back at
    // the end.
    auto previous = device::Clipboard::install(std::make_unique<device::MemoryClipboard>());
    gtk::installDesktopClipboard();
    // Without this check the test could pass on the memory clipboard alone, if the desktop one had
    // not been installed.
    ASSERT_EQ(dynamic_cast<device::MemoryClipboard*>(&device::Clipboard::shared()), nullptr);
    auto& p = open(kAllOpen);
    // These texts would come back changed if quotes or backslashes were escaped wrongly, line ends
    // were converted or the encoding were lost.
    for (const std::string& text :
         {std::string("O'Brien \"x\"\\"), std::string("a\r\nb"), std::string("你好")}) {
        SCOPED_TRACE(text);
        post({{"methodName", "copyText"}, {"content", text}});
        // copyText is posted without waiting for an answer, so it gets a moment to take effect
        // before the clipboard is read back.
        support::spinFor(100ms);
        EXPECT_EQ(p.call({{"methodName", "getClipboardText"}}), std::optional<std::string>(text));
    }
    // The earlier clipboard returns before the fixture's fake devices are destroyed.
    device::Clipboard::install(std::move(previous));
}

} // namespace
} // namespace portico
