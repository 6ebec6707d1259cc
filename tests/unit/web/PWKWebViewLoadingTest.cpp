// The container's load events, its time-out watch on the virtual clock, its script panels and its
// long-press menu, against the fake engine.
#include "helpers/TempFolder.h"
#include "web/PWKWebView.h"

#include "app/SliderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using webview::testing::FakeEngine;

// A screen that records the container's events and presents its panels.
class RecordingLoadScreen : public ui::ViewController, public PWKWebViewDelegate {
public:
    // Counts finished loads, so a test can tell a load that ended well from one that was dropped
    // without a word.
    void webViewDidFinishLoad(PWKWebView&) override { ++finished; }
    void webViewDidFailLoad(PWKWebView&, const fnd::Error& error) override { failures.push_back(error); }
    int finished = 0;
    std::vector<fnd::Error> failures;
};

// Fixture for a container shown on a real screen in a window. It leaves the settings to the test:
// they are passed to make(), which builds screen, window and container anew.
class ContainerLoadTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        dir = portico::testing::makeTempFolder("load");
        // Pictures are saved to a folder inside the temporary one, so the removal in TearDown
        // takes them along and nothing reaches the user's own folder.
        fnd::Paths::setPictures(dir + "/Pictures");
    }
    void TearDown() override {
        // The window is let go first, while the folder and the state of the base fixture still
        // exist for whatever its views do as they end.
        window.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }

    // The test's settings are laid over a base that holds just the main address, so a test can
    // replace that too. They are installed before the container is created, so its whole set-up
    // sees them.
    std::shared_ptr<PWKWebView> make(Value settings) {
        Value base = {{"MainUrl", "https://shop.example.com/"}};
        base.update(settings);
        portico::testing::installSettings(base);
        screen = std::make_shared<RecordingLoadScreen>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        auto container = PWKWebView::create(screen->view()->bounds());
        screen->view()->addSubview(container);
        container->setDelegate(screen);
        // Runs the work that creation left in the queue; a test then starts from a settled
        // container and counts just what it causes itself.
        scheduler->runPending();
        return container;
    }
    // Looks up the engine of the window on top at the time of the call. The web view must run on
    // the fake engine.
    static FakeEngine& engine(const std::shared_ptr<PWKWebView>& container) {
        return *FakeEngine::of(*container->myWebView());
    }

    // Time-outs and queued callbacks move only when a test advances this clock or runs its pending
    // work, so long waits cost no real time.
    fnd::testing::ScopedVirtualScheduler scheduler;
    fnd::testing::ScopedMemoryKeychain keychain;
    // Screen and window belong to the latest make(); a test that calls it twice has to keep the
    // earlier container itself.
    std::shared_ptr<RecordingLoadScreen> screen;
    std::shared_ptr<ui::Window> window;
    std::string dir;
};

// Each case plays a list of progress reports on the virtual clock and then lets time run on. The
// watch must either stop the load once and offer a reload, or leave the load alone.
TEST_F(ContainerLoadTest, TimeOutWatchStopsASlowLoadAndOffersToReload) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> progress; // (seconds from start, progress)
        bool popupPrompt;
        // An empty value means that the watch must not stop the load at all.
        std::optional<double> stoppedAt; // seconds from the first slow report
        const char* firstTimer = "10";
    };
    // With limits of 10 and 20 s, a load held at 0.1 is stopped at 10. One that reaches 0.8 at 6 s
    // gets the second limit, counted from the start as well: it stops at 20, not at 26.
    const std::vector<Case> cases = {
        {"stays below the fraction", {{0, 0.1}}, true, 10},
        {"passes the fraction after 6 s, then stalls", {{0, 0.1}, {6, 0.8}}, true, 20},
        {"finishes in time", {{0, 0.1}, {6, 0.8}, {8, 1.0}}, true, std::nullopt},
        {"no launch display ended: the watch only counts", {{0, 0.1}}, false, std::nullopt},
        // 2^32 + 10 seconds is held to the longest wait, not wrapped around to 10.
        {"a time-out too long for the watch", {{0, 0.1}}, true, PWKWebView::kLongestLoadWait, "4294967306"},
    };
    for (const auto& c : cases) {
        auto container =
            make({{"TimeoutAlert", "1"}, {"progressTimer1", c.firstTimer}, {"progressTimer2", "20"}});
        container->isPopupPrompt = c.popupPrompt;
        auto& fake = engine(container);
        fake.startLoad("https://shop.example.com/slow");
        double now = 0;
        for (const auto& [at, progress] : c.progress) {
            // The table holds times from the start, while the clock wants steps: reports at 0, 6
            // and 8 s become advances of 0, 6 and 2.
            scheduler->advance(at - now);
            now = at;
            fake.setProgress(progress);
        }
        // Runs to 30 s from the start, past both ordinary limits, or to one second after the
        // expected stop if that is later, as with the longest wait.
        scheduler->advance(std::max(30.0, c.stoppedAt.value_or(0) + 1) - now);
        scheduler->runPending();
        const auto alerts = ui::testing::presentedAlerts();
        if (!c.stoppedAt) {
            EXPECT_EQ(fake.stopLoadingCount, 0) << c.name;
            EXPECT_TRUE(alerts.empty()) << c.name;
            // A finished load ends the watch, but with isPopupPrompt off it still runs after 30 s.
            // It is removed here so that it does not tick on into the next case.
            EXPECT_EQ(container->reloadTimerRunning(), !c.popupPrompt) << c.name;
            container->reloadTimerRemove();
            continue;
        }
        EXPECT_EQ(fake.stopLoadingCount, 1) << c.name;
        EXPECT_EQ(container->timerCount, static_cast<int>(*c.stoppedAt)) << c.name;
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0]->title(), "提醒");
        EXPECT_EQ(alerts[0]->message(), "数据加载失败");
        const int reloads = fake.reloadCount;
        alerts[0]->tapAction("重新加载");
        scheduler->runPending();
        EXPECT_EQ(fake.reloadCount, reloads + 1) << c.name;
    }
}

// Two errors before the commit are dropped: cancelled (-999) and interrupted (102). They neither
// reach the delegate nor set loadFail, while a refused connection (-1004) does both. The same 102
// after the commit brings up an alert instead.
TEST_F(ContainerLoadTest, FailuresBeforeTheFirstAnswerReachTheScreenUnlessCancelled) {
    auto container = make(Value::object());
    auto& fake = engine(container);
    fake.startLoad("https://shop.example.com/a");
    fake.failProvisionalLoad({"NSURLErrorDomain", -999, "cancelled"});
    fake.startLoad("https://shop.example.com/b");
    fake.failProvisionalLoad({"WebKitErrorDomain", 102, "interrupted"});
    EXPECT_TRUE(screen->failures.empty());
    EXPECT_FALSE(container->loadFail);

    fake.startLoad("https://shop.example.com/c");
    fake.failProvisionalLoad({"NSURLErrorDomain", -1004, "Could not connect"});
    ASSERT_EQ(screen->failures.size(), 1u);
    EXPECT_EQ(screen->failures[0].code, -1004);
    EXPECT_TRUE(container->loadFail);
    // A page start clears it.
    fake.startLoad("https://shop.example.com/d");
    EXPECT_FALSE(container->loadFail);

    // A committed load interrupted by a policy change: the file cannot be shown.
    fake.commitLoad();
    fake.failLoad({"WebKitErrorDomain", 102, "interrupted"});
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->title(), "打开失败");
    EXPECT_EQ(ui::testing::lastAlert()->message(), "不支持打开该文件");
}

// The count is 3 and the last one told is "2", so the first finished load runs the script and
// stores "3". At the second load both agree and the page is not told again.
TEST_F(ContainerLoadTest, FinishedLoadsTellThePageTheDaysLaunchCountWhenItChanged) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setObject("appOpenNumber", 3);
    defaults.setObject("dateNum", "2");
    auto container = make({{"isTodayOpenNumber", "1"}});
    auto& fake = engine(container);
    auto count = [&] {
        int n = 0;
        // Other scripts may be in the list, so just exact matches count; the comparison adds 1 or
        // 0.
        for (const auto& s : fake.evaluatedScripts())
            n += s == "todayOpenAppNumber(\"3\")";
        return n;
    };
    fake.startLoad("https://shop.example.com/");
    fake.finishLoad("Shop");
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(fnd::textOf(defaults.objectForKey("dateNum")).value_or(""), "3");
    fake.startLoad("https://shop.example.com/2");
    fake.finishLoad("Shop");
    EXPECT_EQ(count(), 1);
    // Both loads did finish, so the unchanged count above is not due to a missing finish event.
    EXPECT_EQ(screen->finished, 2);
}

// A button text of nothing but white space counts as unset and gives way to "确定", while "算了" is
// taken as it stands.
TEST_F(ContainerLoadTest, ScriptPanelsTakeTheirButtonTextsFromTheSettings) {
    auto container = make({{"alert_sure_ios", "  \n"}, {"alert_cancel_ios", "算了"}});
    auto& fake = engine(container);
    auto closed = fake.runAlert("你好");
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "你好");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title, "确定");
    alert->tapAction(0);
    scheduler->runPending();
    // The result stays empty until the panel is answered, so value_or(false) also fails the test
    // if the tap never got through.
    EXPECT_TRUE(closed->value_or(false));

    auto confirmed = fake.runConfirm("确认？");
    ui::testing::lastAlert()->tapAction("算了");
    scheduler->runPending();
    // An explicit false is expected: an empty value would mean that the page is still waiting for
    // its answer.
    EXPECT_EQ(*confirmed, std::optional<bool>(false));

    auto typed = fake.runPrompt("名字", "默认");
    auto prompt = ui::testing::lastAlert();
    ASSERT_EQ(prompt->textFields().size(), 1u);
    // The page's default appears as a placeholder and not as typed text, so confirming an
    // untouched field answers with an empty string and not with "默认".
    EXPECT_EQ(prompt->textFields()[0]->placeholder(), "默认");
    EXPECT_EQ(prompt->textFields()[0]->text(), "");
    prompt->tapAction("确定");
    scheduler->runPending();
    // The outer optional tells whether the panel was answered, the inner one whether there is a
    // text; an empty text differs from none.
    EXPECT_EQ(*typed, std::optional<std::optional<std::string>>(std::string()));
}

TEST_F(ContainerLoadTest, LongPressOffersTheLinkItemsAndRefusesPicturesItCannotFetch) {
    // Without long-press features the engine keeps its own menu.
    auto plain = make(Value::object());
    // A press carries the picture's address, the link's address and the point. The result tells
    // whether the container took the press; false leaves it to the engine.
    EXPECT_FALSE(engine(plain).longPress({"", "https://shop.example.com/x", {10, 10}}));

    auto container = make({{"JSControlOpenUrl", "1"},
                           {"longClickCopyUrl", "1"},
                           {"longclick copy_ url", "复制链接"},
                           {"longclick_ cance", "取消"}});
    auto& fake = engine(container);
    EXPECT_TRUE(fake.longPress({"", "https://shop.example.com/x", {10, 10}}));
    auto sheet = ui::testing::lastAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    ASSERT_EQ(sheet->actions().size(), 3u);
    // The item is found by the text set under "longclick copy_ url", a key that has to be spelt
    // with its space.
    sheet->tapAction("复制链接");
    scheduler->runPending();
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(),
              std::optional<std::string>("https://shop.example.com/x"));

    // A picture that is not on the web is never fetched: with saving on, the short message says so.
    auto saving = make({{"longClickSaveImage", "1"}});
    // The history still holds the link sheet from above, so the check compares with this number
    // instead of zero.
    const auto before = ui::testing::alertHistory().size();
    EXPECT_TRUE(engine(saving).longPress({"file:///etc/passwd", "", {10, 10}}));
    scheduler->runPending();
    EXPECT_EQ(ui::testing::alertHistory().size(), before);
    auto hud = ui::ProgressHUD::HUDForView(saving);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "读取图片失败");

    // "ShieldLongPress": presses do nothing, and the engine shows nothing either.
    auto shielded = make({{"ShieldLongPress", "1"}, {"longClickSaveImage", "1"}});
    EXPECT_TRUE(engine(shielded).longPress({"https://shop.example.com/a.png", "", {10, 10}}));
    scheduler->runPending();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(shielded));
}

// The picture is written, read back from the returned path and compared by one pixel. A null
// picture yields no path.
TEST_F(ContainerLoadTest, SavedPicturesGoToThePicturesFolder) {
    const auto image = ui::Image::filled({4, 4}, ui::Color::rgb255(0, 128, 0, 1));
    const auto path = PWKWebView::saveImageToPictures(image);
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), std::filesystem::path(dir + "/Pictures"));
    auto back = ui::Image::fromFile(*path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelAt(1, 1), ui::Color::rgb255(0, 128, 0, 1));
    EXPECT_NE(PWKWebView::saveImageToPictures(image), path); // a second picture does not replace the first
    EXPECT_FALSE(PWKWebView::saveImageToPictures(nullptr));
}

TEST_F(ContainerLoadTest, PageVideosStayOutOfFullScreenWhileIntercepted) {
    // The container is a temporary that lasts to the end of the statement, long enough for the
    // call on its engine. True means that full screen is granted.
    EXPECT_TRUE(engine(make(Value::object())).requestFullScreen());
    EXPECT_FALSE(engine(make({{"interceptVideo", "1"}})).requestFullScreen());
}

} // namespace
} // namespace portico
