/*
 * Runs the application's whole start inside a test and checks what it leaves behind: the window
 * and its controllers, the status bar, the stored defaults and the recorded SDK calls. The fixture
 * writes an Info.plist into a temporary bundle, then launch() installs the settings, calls the
 * delegate and runs the queued work. The results are read back from shared objects rather than
 * from return values, so the settings and Info.plist must be in place before launch(). The last
 * test skips the start and calls the launch counter directly under a set clock.
 */
#include "app/AppDelegate.h"

#include "app/LaunchFlow.h"
#include "app/SliderViewController.h"
#include "core/LaunchCounter.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/ui/Window.h"
#include "platform/webview/testing/FakeEngine.h"
#include "services/face/NetAccessModel.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "shell/PrimitiveTool.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;

class AppDelegateTest : public portico::testing::PorticoTest {
protected:
    // The base set-up comes first, then the folder, since both the home path and the bundle are
    // built from m_dir.
    void SetUp() override {
        PorticoTest::SetUp();
        m_dir = portico::testing::makeTempFolder("startup");
        std::filesystem::create_directories(m_dir + "/bundle");
        fnd::Paths::setHome(m_dir + "/home");
        // Portrait is in this list, so an ordinary start is not landscape only. A test that needs
        // other orientations calls writeInfo again before launch().
        writeInfo({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"});
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        PorticoTest::TearDown();
    }
    // Replaces the whole Info.plist, so the last call before launch() decides which orientations
    // the start sees.
    void writeInfo(Value orientations) {
        const Value info = {{"CFBundleIdentifier", "com.example.startup"},
                            {"CFBundleVersion", "1"},
                            {"UISupportedInterfaceOrientations", orientations}};
        // A failed ASSERT leaves only this helper. The main bundle is then not set, and a test
        // body that called the helper would still run on.
        ASSERT_TRUE(fnd::plist::writeXmlFile(m_dir + "/bundle/Info.plist", info).ok());
        fnd::Bundle::setMain(m_dir + "/bundle");
    }
    // Returns the delegate's own answer, taken before the queued work runs. Tests wrap the call in
    // ASSERT_TRUE because their later checks mean nothing after a refused start.
    bool launch(Value settings) {
        portico::testing::installSettings(std::move(settings));
        const bool answer =
            AppDelegate::shareInstance().application(ui::Application::sharedApplication(), Value());
        // Work the start put on a queue waits for the virtual scheduler. Without this call the SDK
        // clients started on a global queue would be missing from the recorded calls.
        m_scheduler->runPending();
        return answer;
    }
    static std::vector<std::string> callsStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        // With a start position of 0, rfind can match only at the beginning of the text, which
        // makes it a prefix test. Recorded calls can carry arguments after the name, as in
        // "BUAdSDKManager.setAppID set", so comparing whole texts would miss them.
        for (const auto& call : sdk::recordedCalls())
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so the virtual
    // clock covers the whole life of a test.
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::string m_dir;
};

TEST_F(AppDelegateTest, StartUpBuildsTheWindowAndStartsWhatTheSettingsEnable) {
    ASSERT_TRUE(launch({{"MainUrl", "https://shop.example.com/"},
                        {"NavBarTitleColor", "ffffff"},
                        {"navBackgroundType", "0"},
                        {"NavBarBgColor", "ff0000"},
                        {"NavBarAlpha", "0.5"},
                        {"is_left_menu", "1"},
                        {"nativeMainMatchUrl", "https://shop.example.com/home/"},
                        {"nativeListMatchUrl", ""},
                        {"nativeMemberMatchUrl", "https://shop.example.com/me/*"},
                        {"isOpenCsjAd", "1"},
                        {"csjad_app_id", "5000"},
                        {"isOpenTxAd", "1"},
                        {"tx_ylh_app_id", "1100"},
                        {"is_push_message", "1"},
                        {"JpushAppkey", "abc"},
                        {"isTTSvoice", "1"},
                        {"tx_tts_app_id", "125"},
                        {"isOpenMeiQiaSdk", "1"},
                        {"controlStatusBarStyle", "0"}}));
    auto& app = AppDelegate::shareInstance();
    auto slider = SliderViewController::sharedSliderController();
    // ASSERT rather than EXPECT, because the window is dereferenced in the next checks. The same
    // holds for the screen below.
    ASSERT_TRUE(app.window);
    EXPECT_EQ(app.window->rootViewController(), slider);
    EXPECT_TRUE(app.window->isKeyWindow());
    EXPECT_TRUE(slider->canShowLeft);
    ASSERT_TRUE(std::dynamic_pointer_cast<LeftViewController>(slider->LeftVC));
    auto screen = std::dynamic_pointer_cast<portico::ViewController>(slider->MainVC);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->beginUrl, "https://shop.example.com/");
    EXPECT_EQ(screen->titleColor, ui::Color::rgb255(255, 255, 255));
    // The colour comes from two settings: "ff0000" gives 255, 0, 0 and "NavBarAlpha" gives the
    // 0.5.
    EXPECT_EQ(screen->navBgColor, ui::Color::rgb255(255, 0, 0, 0.5));

    // Link patterns: one trailing "/" cut, empty ones left out, in the settings' order.
    EXPECT_EQ(PrimitiveTool::shareInstance().primitiveMuArray(),
              (std::vector<std::string>{"https://shop.example.com/home", "https://shop.example.com/me/*"}));
    // The 375 x 667 design screen.
    EXPECT_DOUBLE_EQ(app.autoSizeScaleW, 1.0);
    // At a height of 667 the factor is 1, so 100 design points stay 100.
    EXPECT_DOUBLE_EQ(app.autoScaleH(100), 100.0);

    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
    // Compares with a stored false, which differs from the null that a key never written gives.
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().objectForKey("checkVersion"), Value(false));
    EXPECT_TRUE(app.qcloudTTSObj2);
    EXPECT_FALSE(app.AudioPlayBG);

    const auto calls = sdk::recordedCalls();
    // Gives the index of the first call with the prefix, or calls.size() if there is none. A call
    // missing on the left of a comparison therefore fails it, because no position is greater than
    // calls.size().
    auto position = [&](const std::string& prefix) {
        return std::find_if(calls.begin(), calls.end(),
                            [&](const auto& c) { return c.rfind(prefix, 0) == 0; }) -
               calls.begin();
    };
    // In the start-up's order: chat, badge, ads, push, speech, analytics; clients on a global queue.
    EXPECT_LT(position("MQManager.initWithAppkey"), position("JPUSHService.resetBadge"));
    EXPECT_LT(position("JPUSHService.resetBadge"), position("BUAdSDKManager.setAppID set"));
    EXPECT_LT(position("BUAdSDKManager.setAppID set"), position("GDTSDKConfig.registerAppId set"));
    EXPECT_LT(position("GDTSDKConfig.registerAppId set"),
              position("JPUSHService.setupWithOption appKey=set"));
    EXPECT_LT(position("JPUSHService.setupWithOption"), position("QCloudTTSEngine.init"));
    EXPECT_LT(position("QCloudTTSEngine.init"), position("UMConfigure.initWithAppkey"));
    EXPECT_LT(position("UMConfigure.initWithAppkey"), position("BaiduMobStat.startWithAppId"));
    // The size is compared with 1 so that a second registration fails as well as a missing one.
    EXPECT_EQ(callsStartingWith("WeiboSDK.registerApp").size(), 1u);
    EXPECT_EQ(callsStartingWith("WXApi.registerApp").size(), 1u);
    EXPECT_TRUE(callsStartingWith("NetAccessModel").empty()); // "isFaceLiveness" off
}

// Guards the defaults: a setting that is absent must count as switched off, and the start must
// still succeed and show a screen.
TEST_F(AppDelegateTest, EmptySettingsStartNothingAndShowTheScreenWithoutAddress) {
    ASSERT_TRUE(launch(Value::object()));
    auto slider = SliderViewController::sharedSliderController();
    auto screen = std::dynamic_pointer_cast<portico::ViewController>(slider->MainVC);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->beginUrl.empty());
    EXPECT_FALSE(slider->canShowLeft);
    EXPECT_TRUE(callsStartingWith("BUAdSDKManager").empty());
    EXPECT_TRUE(callsStartingWith("GDTSDKConfig").empty());
    EXPECT_TRUE(callsStartingWith("JPUSHService.setupWithOption").empty());
    EXPECT_TRUE(callsStartingWith("MQManager").empty());
    EXPECT_FALSE(AppDelegate::shareInstance().qcloudTTSObj2);
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().objectForKey(LaunchCounter::kCountKey).is_null());
    // Not "0": the dark status bar of iOS 13 and later.
    EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::DarkContent);
}

// A bundle without its load-failure page is told once at the start, with or without one.
TEST_F(AppDelegateTest, ABundleWithoutTheLoadFailurePageIsLoggedOnceAtTheStart) {
    // The round without the page has to come first, because the file written in the second round
    // stays in the same bundle folder.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "with the page" : "without it");
        if (present) {
            std::filesystem::create_directories(m_dir + "/bundle/LoadFail");
            ASSERT_TRUE(
                fnd::writeFileAtomically(m_dir + "/bundle/LoadFail/index.html", "<html></html>").ok());
        }
        // Made anew in each round and before the launch, so it holds the lines of that start
        // alone.
        fnd::testing::LogCapture log;
        ASSERT_TRUE(launch(Value::object()));
        const auto lines = log.lines();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("no load-failure page") != l.npos; }),
            present ? 0 : 1);
        // The second start must not find the first one's state. Home and bundle are set again
        // after the reset, as SetUp does, while the folder itself is kept.
        portico::testing::resetAll();
        fnd::Paths::setHome(m_dir + "/home");
        writeInfo({"UIInterfaceOrientationPortrait"});
    }
}

TEST_F(AppDelegateTest, MainPageIsTheTabBarOnlyWithTabs) {
    ASSERT_TRUE(launch({{"is_bottom_menu", "1"},
                        {"Tabbar", Value::array({{{"btn_txt", "首页"},
                                                  {"btn_url", "https://shop.example.com/"},
                                                  {"btn_function", "\"\""}},
                                                 {{"btn_txt", "我的"},
                                                  {"btn_url", "https://shop.example.com/me"},
                                                  {"btn_function", "\"\""}}})}}));
    // The cast is the check: MainVC is a GXViewController only when the tab bar was built.
    auto tabs =
        std::dynamic_pointer_cast<GXViewController>(SliderViewController::sharedSliderController()->MainVC);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->viewControllers().size(), 2u);
    EXPECT_EQ(tabs->bottomItems[0].btn_url, "https://shop.example.com");
    // Each level is unwrapped in turn: the tab holds a navigation controller, whose top controller
    // is the web page screen.
    auto navigation = std::dynamic_pointer_cast<RootNavigationContoller>(tabs->viewControllers()[1]);
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<portico::ViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->loadUrl);
    EXPECT_EQ(screen->beginUrl, "https://shop.example.com/me");

    // The same switch with an empty "Tabbar" list gives the web page screen.
    TearDown();
    // Calling the fixture's own steps gives the second start a fresh folder and Info.plist within
    // one test. The scheduler is a member and carries over.
    SetUp();
    ASSERT_TRUE(
        launch({{"is_bottom_menu", "1"}, {"Tabbar", Value::array()}, {"MainUrl", "https://a.example/"}}));
    EXPECT_TRUE(std::dynamic_pointer_cast<portico::ViewController>(
        SliderViewController::sharedSliderController()->MainVC));
}

TEST_F(AppDelegateTest, LandscapeOnlyInfoPlistHidesTheStatusBarAndTurnsLeft) {
    // Overwrites the list SetUp wrote and must come before launch(). With both landscape sides
    // allowed, the start is expected to choose the left one.
    writeInfo({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"});
    ASSERT_TRUE(launch({{"MainUrl", "https://shop.example.com/"}}));
    EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(ui::Application::sharedApplication().statusBarOrientation(),
              ui::InterfaceOrientation::LandscapeLeft);
}

TEST_F(AppDelegateTest, DaysLaunchCountIsKeptInTheUserDefaults) {
    // Only the settings are needed here, as the counter is called without a start. The limit of 3
    // is what makes the fourth count go back to 1.
    portico::testing::installSettings({{"isTodayOpenNumber", "1"}, {"todayOpenNumber", "3"}});
    m_scheduler->setWallTime(1797436700); // 2026-12-16 23:58:20 in GMT+8
    std::vector<std::int64_t> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back(LaunchCounter::getAppOpenNum());
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3, 1}));
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(LaunchCounter::kDateKey), "2026-12-16");
    // This is 200 seconds later, 00:01:40 on the 17th in GMT+8 but still 16:01:40 on the 16th in
    // UTC. A counter that took its day from UTC would not start over here.
    m_scheduler->setWallTime(1797436900); // the next day in GMT+8
    // On the same day this call would have given 2, since the last count was 1. The 1 therefore
    // shows that the new date restarted the count.
    EXPECT_EQ(LaunchCounter::getAppOpenNum(), 1);
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey(LaunchCounter::kDateKey), "2026-12-17");
    EXPECT_EQ(LaunchCounter::getAppOpenNum(), 2);
}

} // namespace
} // namespace portico
