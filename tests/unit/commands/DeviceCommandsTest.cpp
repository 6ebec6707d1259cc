// Device, system and clipboard commands against the fake engine and the fake device services.
#include "commands/DeviceCommands.h"
#include "app/AppDelegate.h"
#include "core/KeyChainStore.h"
#include "helpers/BridgeHarness.h"
#include "platform/device/testing/FakeDevices.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "web/JsonHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;

// The expected list for a command that answers exactly once. The default function is the "cb" that
// Device::call fills in.
Answers answered(const std::string& text, const std::string& function = "cb") {
    return {BridgeHarness::answer(function, text)};
}

// JSControlCleanCache is not among these switches; the cache test sets it on a copy, because it
// needs both states.
const Value kGatesOpen = {{"JSCopyText", "1"},  {"JSControlCopy", "1"}, {"IsBrightness", "1"},
                          {"isPhoneInfo", "1"}, {"jsAudioSwitch", "1"}, {"isJsScreenshot", "1"}};

// Members are destroyed in reverse order, so the fakes go away while the harness still stands.
struct Device {
    explicit Device(const Value& settings = kGatesOpen) : harness(settings) {}
    // Takes the body by value because it may add a key. A body that names its own callbackMethod
    // keeps it, as the screenshot test does with "shot".
    Answers call(Value body) {
        if (!body.contains("callbackMethod")) body["callbackMethod"] = "cb";
        return harness.call(body);
    }
    BridgeHarness harness; // first: it resets the shared services the fakes then replace
    device::testing::ScopedFakeDevices devices;
};

TEST(DeviceCommands, ClipboardKeepsTheTextExactly) {
    Device d;
    // An empty clipboard is answered with the text "(null)", which is different from giving no
    // answer.
    EXPECT_EQ(d.call({{"methodName", "getClipboardText"}}), answered("(null)")); // holds no text yet
    // These texts would come back changed if they were quoted wrongly on the way into the script:
    // both kinds of quote with a backslash, a CR LF pair, and multi-byte characters.
    for (const std::string& text :
         {std::string("O'Brien \"x\"\\"), std::string("a\r\nb"), std::string("你好")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(d.call({{"methodName", "copyText"}, {"content", text}}), Answers{});
        EXPECT_EQ(d.devices.clipboard().text(), text);
        EXPECT_EQ(d.call({{"methodName", "getClipboardText"}}), answered(text));
    }
    // The body carries no content: the command takes the address of the page itself.
    d.call({{"methodName", "copyUrlToClipboard"}});
    EXPECT_EQ(d.devices.clipboard().text(), BridgeHarness::kPage);
}

TEST(DeviceCommands, BrightnessIsClampedAndKeptForTheApplication) {
    struct Case {
        Value brightness;
        Value system;
        double screen;
        bool preserve;
    };
    // Brightness may be a number or text and ends between 0 and 1: 7 becomes 1.0, -2 becomes 0.0,
    // and "abc" counts as 0.0. For "system", the values 1, "1" and "yes" leave preserveAppB false,
    // while 0 or a missing key sets it.
    for (const auto& c : std::vector<Case>{{0.3, 1, 0.3, false},
                                           {"0.8", 0, 0.8, true},
                                           {7, Value(), 1.0, true},
                                           {"abc", "1", 0.0, false},
                                           {-2, "yes", 0.0, false}}) {
        SCOPED_TRACE(c.brightness.dump());
        Device d;
        auto& app = AppDelegate::shareInstance();
        Value body = {{"methodName", "setBrightness"}, {"brightness", c.brightness}};
        // A null in the row leaves the key out of the body, so the row with 7 tests a call without
        // "system".
        if (!c.system.is_null()) body["system"] = c.system;
        EXPECT_EQ(d.call(body), Answers{});
        EXPECT_DOUBLE_EQ(ui::Screen::mainScreen().brightness(), c.screen);
        // Compared as float, because 0.3 and 0.8 round to different values in float and double.
        EXPECT_FLOAT_EQ(app.appBrightness, static_cast<float>(c.screen));
        EXPECT_EQ(app.preserveAppB, c.preserve);
        // The delegate is shared by the whole process; without the reset a row could pass on the
        // flag an earlier row left.
        portico::testing::resetAppDelegate();
    }
    Device d;
    ui::Screen::mainScreen().setBrightness(0.5);
    EXPECT_EQ(d.call({{"methodName", "brightness"}}), answered("0.500000"));
}

TEST(DeviceCommands, VolumeIsClamped) {
    Device d;
    d.call({{"methodName", "setVolume"}, {"volume", 0.3}});
    EXPECT_EQ(d.call({{"methodName", "getVolume"}}), answered("0.300000"));
    d.call({{"methodName", "setVolume"}, {"volume", 7}});
    d.call({{"methodName", "setVolume"}, {"volume", "abc"}});
    d.call({{"methodName", "setVolume"}});
    // Four calls leave four entries: 7 is cut to 1.0, and both "abc" and a missing volume still
    // set 0.0 instead of being ignored.
    EXPECT_EQ(d.devices.volume().sets, (std::vector<double>{0.3, 1.0, 0.0, 0.0}));
}

TEST(DeviceCommands, CacheSizeInTheLargestUnit) {
    // The unit changes only above 1024, so 1024 bytes stay "1024.00 B". One byte more gives 1025 /
    // 1024 = 1.00098, shown as "1.00 K", and 1536 / 1024 gives "1.50 K".
    for (const auto& [bytes, text] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "0.00 B"}, {1024, "1024.00 B"}, {1025, "1.00 K"}, {1536, "1.50 K"}}) {
        SCOPED_TRACE(bytes);
        Device d;
        // One file straight in tmp (a folder would count its own entry too).
        std::filesystem::create_directories(fnd::Paths::tmp());
        if (bytes > 0) {
            ASSERT_TRUE(fnd::writeFileAtomically(fnd::joinPath(fnd::Paths::tmp(), "data.bin"),
                                                 std::string(bytes, 'x'))
                            .ok());
        }
        EXPECT_EQ(d.call({{"methodName", "getCacheSize"}}), answered(text));
    }
}

// The handler reads its own switch: off, the alert and nothing cleaned; on, a HUD over the
// container's window while the cache goes. The page gets no answer either way.
TEST(DeviceCommands, CleanCacheChecksItsSwitchAndCleansBehindAHud) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Value settings = kGatesOpen;
        settings["JSControlCleanCache"] = on ? "1" : "0";
        Device d(settings);
        auto root = std::make_shared<ui::ViewController>();
        auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The container has to hang in a window here, since the HUD is looked up on that window at
        // the end.
        root->view()->addSubview(d.harness.container().shared_from_this());
        const std::string junk = fnd::joinPath(fnd::Paths::tmp(), "junk.bin");
        std::filesystem::create_directories(fnd::Paths::tmp());
        ASSERT_TRUE(fnd::writeFileAtomically(junk, "x").ok());
        // Only the growth of the history is checked, so alerts from earlier do not matter.
        const auto alertsBefore = ui::testing::alertHistory().size();

        EXPECT_EQ(d.call({{"methodName", "cleanCache"}}), Answers{});
        // Work the command left on the scheduler has to run before the file and the HUD are looked
        // at.
        d.harness.scheduler().runPending();

        EXPECT_EQ(std::filesystem::exists(junk), !on);
        EXPECT_EQ(ui::testing::alertHistory().size(), alertsBefore + (on ? 0 : 1));
        if (!on) {
            EXPECT_EQ(ui::testing::alertHistory().back()->message(), "没有开启清除缓存功能");
            continue;
        }
        // By now the HUD has left the window, so its last text can be read only through the
        // pointer the bridge fields keep.
        const auto& hud = d.harness.container().bridgeFields().cleanHud;
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->label()->text(), "缓存已清除");
        EXPECT_FALSE(ui::ProgressHUD::HUDForView(window)); // it hid itself when the work was done
    }
}

TEST(DeviceCommands, PhoneInfoLeavesOutWhatCannotBeRead) {
    Device d;
    const Answers answers = d.call({{"methodName", "phoneInfo"}});
    ASSERT_EQ(answers.size(), 1u);
    // Gathers the facts a second time, directly, to compare with the answer. The comparison at the
    // end holds only while both readings agree.
    const Value facts = commands::phoneInfo();
    EXPECT_FALSE(facts.contains("operatorName")); // no carrier on this machine
    EXPECT_FALSE(facts.contains("macAddress"));
    for (const char* key :
         {"systemVersion", "voltage", "IP", "phoneUserName", "width", "height", "electricity"})
        EXPECT_TRUE(facts.contains(key)) << key;
    // The page gets the JSON on a single line, so the line breaks of the formatted text are
    // removed before comparing.
    std::string text = dataTOjsonString(facts).value_or("");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    EXPECT_EQ(answers, answered(text));
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(DeviceCommands, SmallDeviceActions) {
    Device d;
    d.call({{"methodName", "msgRing"}});
    d.call({{"methodName", "Vibration"}});
    EXPECT_EQ(d.devices.sounds().messageSounds, 1);
    EXPECT_EQ(d.devices.sounds().vibrations, 1);

    // The switch is understood as text "1" and as the number 0. Both calls must reach the idle
    // timer and the session, which records true and then false.
    d.call({{"methodName", "UnlockScreen"}, {"unlock", "1"}});
    EXPECT_TRUE(ui::Application::sharedApplication().isIdleTimerDisabled());
    d.call({{"methodName", "UnlockScreen"}, {"unlock", 0}});
    EXPECT_FALSE(ui::Application::sharedApplication().isIdleTimerDisabled());
    EXPECT_EQ(d.devices.session().inhibited, (std::vector<bool>{true, false}));

    auto& app = AppDelegate::shareInstance();
    d.call({{"methodName", "AudioPlayBG"}, {"open", true}});
    EXPECT_TRUE(app.AudioPlayBG);
    d.call({{"methodName", "AudioPlayBG"}, {"open", "0"}});
    EXPECT_FALSE(app.AudioPlayBG);
    portico::testing::resetAppDelegate();

    EXPECT_EQ(d.call({{"methodName", "pushMsg"}}), answered("1"));
    // The answer tells whether notifications can be shown: "1" while the session has a
    // notification server, "0" once it is gone.
    d.devices.session().notificationServer = false;
    EXPECT_EQ(d.call({{"methodName", "pushMsg"}}), answered("0"));
}

TEST(DeviceCommands, BuildAndFirstInstall) {
    {
        // These settings replace kGatesOpen entirely, so getBuild works without any of those
        // switches. The number 42 reaches the page as text.
        Device d(Value{{"buildVersion", 42}});
        EXPECT_EQ(d.call({{"methodName", "getBuild"}}), answered("42"));
    }
    Device d;
    // Without a buildVersion setting there is no answer, not even "(null)".
    EXPECT_EQ(d.call({{"methodName", "getBuild"}}), Answers{});
    // One saved load counts as the first install and answers "1"; the second save below turns the
    // answer into "0".
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(d.call({{"methodName", "CheckFirstInstall"}}), answered("1"));
    KeyChainStore::saveFirstLoad(); // the next run
    EXPECT_EQ(d.call({{"methodName", "CheckFirstInstall"}}), answered("0"));
}

TEST(DeviceCommands, ScreenshotMonitorAnswersTheEmptyText) {
    Device d;
    // Posts the system's notification, lets the observers run and returns the total number of
    // scripts so far, which the checks compare with the count taken before.
    auto screenshot = [&d] {
        fnd::NotificationCenter::defaultCenter().post(ui::kApplicationUserDidTakeScreenshotNotification);
        d.harness.scheduler().runPending();
        return d.harness.engine().evaluatedScripts().size();
    };
    d.call({{"methodName", "MonitorScreenshot"}, {"open", 0}}); // never started: still fine
    d.call({{"methodName", "MonitorScreenshot"}, {"open", 1}, {"callbackMethod", "shot"}});
    // Starting twice must not add a second observer; otherwise one screenshot would produce two
    // scripts and the count would be before + 2.
    d.call({{"methodName", "MonitorScreenshot"}, {"open", 1}, {"callbackMethod", "shot"}});
    const auto before = d.harness.engine().evaluatedScripts().size();
    EXPECT_EQ(screenshot(), before + 1); // observed once
    EXPECT_EQ(d.harness.engine().evaluatedScripts().back(), BridgeHarness::answer("shot", ""));
    d.call({{"methodName", "MonitorScreenshot"}, {"open", "0"}});
    EXPECT_EQ(screenshot(), before + 1);
}

TEST(DeviceCommands, ClosedGatesAnswerNothing) {
    // With no settings at all the switches count as closed. The bodies still carry content and
    // open, so the silence cannot come from a missing argument.
    Device d(Value::object());
    for (const char* name : {"copyText", "setBrightness", "brightness", "phoneInfo", "UnlockScreen",
                             "AudioPlayBG", "MonitorScreenshot", "copyUrlToClipboard"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.call({{"methodName", name}, {"content", "x"}, {"open", 1}}), Answers{});
    }
    // Silence towards the page is not enough: a closed gate must also keep the command from
    // touching the clipboard or the session.
    EXPECT_FALSE(d.devices.clipboard().text());
    EXPECT_TRUE(d.devices.session().inhibited.empty());
}

} // namespace
} // namespace portico
