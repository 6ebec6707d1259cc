/*
 * Drives the secondary web page as an app would, by opening it from a window, feeding a fake web
 * engine and reading back bar heights, titles and loads. Two tests need no window and check pure
 * decisions: the bar geometry table and the colour taken from the settings. The others go through
 * showRoot, which installs settings before it builds the window, since the page reads them when it
 * is created or shown. Work is queued on a virtual scheduler, so a test runs the pending work
 * before it checks anything that happens later than the call itself.
 */
#include "web/QRCodeResultController.h"
#include "helpers/TempFolder.h"

#include "app/SliderViewController.h"
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using webview::testing::FakeEngine;
using Geometry = QRCodeResultController::BarGeometry;
using Situation = QRCodeResultController::Situation;

// Gives each test its own folder, bundle, scheduler and keychain. Settings and the main screen are
// shared state outside the fixture, so a test sets them before it opens a page.
class SecondaryPageTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        dir = portico::testing::makeTempFolder("secondary");
        // The folder has to exist before the image is written into it, and the image before the
        // bundle is pointed there.
        std::filesystem::create_directories(dir + "/bundle");
        // A 2 × 2 red image for the close style's button.
        const auto red = ui::Image::filled({2, 2}, ui::Color::rgb255(255, 0, 0, 1));
        ASSERT_TRUE(red->writePNG(dir + "/bundle/qrcodClose.png"));
        // Image names now resolve inside the temporary folder, which is how the close-style test
        // can recognise the button's image by its red pixel.
        fnd::Bundle::setMain(dir + "/bundle");
    }
    void TearDown() override {
        // The window holds the controllers and their web views, so it is let go while the folder
        // and the base fixture's set-up still exist.
        window.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }

    // The root screen of a window, so pages can be presented and pushed from it.
    std::shared_ptr<ui::NavigationController> showRoot(Value settings) {
        Value base = {{"MainUrl", "https://shop.example.com/"}};
        // The test's values are laid over the base, so a test gets the main address for free and
        // can still replace it by passing its own MainUrl.
        base.update(settings);
        portico::testing::installSettings(base);
        auto root = std::make_shared<ui::ViewController>();
        auto navigation = std::make_shared<ui::NavigationController>();
        navigation->setViewControllers({root});
        // A second call in the same test replaces the earlier window, and with it the fixture's
        // hold on the pages shown there.
        window = std::make_shared<ui::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        scheduler->runPending();
        return navigation;
    }
    std::shared_ptr<QRCodeResultController> present(Value settings, const std::string& url,
                                                    const std::string& title = {}, bool closeStyle = false) {
        auto navigation = showRoot(std::move(settings));
        // With no presenter given, the page is presented from the visible window's root, so
        // showRoot has to come first.
        auto page = QRCodeResultController::presentFrom(nullptr, url, title, closeStyle);
        scheduler->runPending();
        // Frames are computed here. Without this pass the checks on the web view's y position
        // would read values from before layout.
        window->layoutTree();
        return page;
    }
    // The reference belongs to the page's web view, so the caller keeps the page alive while using
    // it.
    static FakeEngine& engine(const std::shared_ptr<QRCodeResultController>& page) {
        return *FakeEngine::of(*page->myWebView()->myWebView());
    }
    // Call this before present: the bar is first sized while the page loads its view, from the
    // screen that is current then.
    static void useScreen(ui::Screen::Preset preset) {
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(preset));
    }

    // Members are destroyed in reverse order, so the scheduler and keychain declared here outlast
    // the window.
    fnd::testing::ScopedVirtualScheduler scheduler;
    fnd::testing::ScopedMemoryKeychain keychain;
    std::shared_ptr<ui::Window> window;
    std::string dir;
};

// The four numbers are bar height, button top, left button inset and web view bottom, as the
// rotation test reads them on the page. An empty value is not the same as 0: on view load the left
// inset is left unset, while portrait sets it to 0.
TEST(SecondaryPageGeometry, BarByOrientationAndNotch) {
    struct Case {
        Situation situation;
        bool notch;
        Geometry expected;
    };
    const Case cases[] = {
        {Situation::ViewLoad, true, {88, 44, std::nullopt, 34}},
        {Situation::ViewLoad, false, {64, 20, std::nullopt, std::nullopt}},
        {Situation::Portrait, true, {88, 44, 0, 34}},
        {Situation::Portrait, false, {64, 20, 0, 0}},
        {Situation::Landscape, true, {44, 0, 25, 20}},
        {Situation::Landscape, false, {44, 0, std::nullopt, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRCodeResultController::barGeometry(c.situation, c.notch), c.expected)
            << static_cast<int>(c.situation) << " notch " << c.notch;
}

TEST_F(SecondaryPageTest, OpenersHandOverTheBarColourOfTheSettings) {
    struct Case {
        const char* name;
        Value settings;
        std::optional<ui::Color> expected;
    };
    // With the bar switched on, its own colour and alpha count: 00FF00 at 0.5 gives
    // half-transparent green. An image background gives no colour at all. With the bar off, the
    // status bar colour is used, and an empty text there gives clear, which differs from no
    // colour.
    const Case cases[] = {
        {"colour bar",
         {{"is_nav_menu", "1"},
          {"navBackgroundType", "0"},
          {"NavBarBgColor", "00FF00"},
          {"NavBarAlpha", "0.5"}},
         ui::Color::rgb255(0, 255, 0, 0.5)},
        {"image bar",
         {{"is_nav_menu", "1"}, {"navBackgroundType", "1"}, {"NavBarBgColor", "00FF00"}},
         std::nullopt},
        {"no bar", {{"StatusBarColor", "0000FF"}, {"NavBarAlpha", "1"}}, ui::Color::rgb255(0, 0, 255, 1)},
        {"no bar, empty colour", {{"StatusBarColor", ""}}, ui::Color::clear()},
    };
    for (const auto& c : cases) {
        // Each row's settings replace the previous ones. If they were merged, the bar switch of
        // the image row would still be on for the rows after it, and they would not fall back to
        // the status bar colour.
        portico::testing::installSettings(c.settings);
        EXPECT_EQ(SecondaryPage::requestWithSettings("https://example.com/", "").navBgColor, c.expected)
            << c.name;
    }
}

TEST_F(SecondaryPageTest, PushNeedsANavigationControllerPresentFillsTheScreen) {
    auto navigation = showRoot({{"NavBarTitleColor", "FF0000"}});
    // A controller outside any navigation stack has nowhere to push to, so the caller gets null
    // instead of a page.
    EXPECT_EQ(QRCodeResultController::pushFrom(std::make_shared<ui::ViewController>(), "https://a.example/"),
              nullptr);
    auto pushed =
        QRCodeResultController::pushFrom(navigation->viewControllers().front(), "https://a.example/", "广告");
    ASSERT_TRUE(pushed);
    scheduler->runPending();
    EXPECT_EQ(navigation->viewControllers().back(), pushed);
    EXPECT_EQ(pushed->title(), "广告");
    EXPECT_EQ(pushed->titleColor, ui::Color::rgb255(255, 0, 0, 1));

    auto presented = QRCodeResultController::presentFrom(nullptr, "https://b.example/");
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->modalPresentationStyle, ui::ModalPresentationStyle::FullScreen);
    // Checked without running the scheduler, so the presentation link has to be in place as soon
    // as presentFrom returns.
    EXPECT_EQ(navigation->presentedViewController(), presented);
}

TEST_F(SecondaryPageTest, LoadsOnlyWebAddresses) {
    struct Case {
        const char* beginUrl;
        const char* openUrl;
        const char* loaded; // nullptr: nothing
    };
    // The second row shows openUrl standing in when the begin address is empty. Other schemes and
    // a missing address load nothing, yet the page is still created and presented.
    const Case cases[] = {
        {"https://shop.example.com/offer", "", "https://shop.example.com/offer"},
        {"", "http://shop.example.com/open", "http://shop.example.com/open"},
        {"javascript:alert(1)", "", nullptr},
        {"file:///etc/passwd", "", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        showRoot(Value::object());
        auto page = QRCodeResultController::makeFromSettings(c.beginUrl);
        // Set before the page is presented, because presenting is what brings up the view and
        // starts the load.
        page->openUrl = c.openUrl;
        window->rootViewController()->presentViewController(page, ui::Animated::No);
        scheduler->runPending();
        const auto& loads = engine(page).loadedRequests;
        if (!c.loaded) {
            EXPECT_TRUE(loads.empty()) << c.beginUrl;
            continue;
        }
        // Stops the test when nothing was loaded, since the next line reads the first element.
        ASSERT_EQ(loads.size(), 1u) << c.beginUrl;
        EXPECT_EQ(loads[0].URL, c.loaded);
    }
}

TEST_F(SecondaryPageTest, BarOfTheSettingsAndTheCloseStyle) {
    useScreen(ui::Screen::iphonex());
    // Below full alpha the page runs under the bar: the top offset is minus the bar height, so the
    // web view starts at 88 - 88 = 0.
    auto translucent = present({{"NavBarAlpha", "0.8"}}, "https://a.example/");
    EXPECT_DOUBLE_EQ(translucent->navHight, 88);
    EXPECT_DOUBLE_EQ(translucent->webViewTop, -88);
    EXPECT_DOUBLE_EQ(translucent->webViewBottom, 34);
    EXPECT_DOUBLE_EQ(translucent->myWebView()->frame().y(), 0);

    // At full alpha the offset is 0 and the web view starts below the bar, at 88. The line under
    // the bar takes its own colour setting.
    auto opaque = present({{"NavBarAlpha", "1"}, {"is_nav_menu", "1"}, {"NavBarLineColor", "00FF00"}},
                          "https://a.example/");
    EXPECT_DOUBLE_EQ(opaque->webViewTop, 0);
    EXPECT_DOUBLE_EQ(opaque->myWebView()->frame().y(), 88);
    EXPECT_FALSE(opaque->navBarLineView()->isHidden());
    EXPECT_EQ(opaque->navBarLineView()->backgroundColor(), ui::Color::rgb255(0, 255, 0, 1));

    // The privacy clauses' look: blue bar for the placeholder colour, the close image.
    auto clause = present({{"StatusBarColor", "_StatusBarColor"}}, "https://a.example/", {}, true);
    EXPECT_EQ(clause->navView()->backgroundColor(), ui::Color::rgb255(0x00, 0x99, 0xFF, 1));
    EXPECT_FALSE(clause->navBarLineView()->isHidden());
    ASSERT_TRUE(clause->leftButton()->imageForState(ui::kControlStateNormal));
    EXPECT_EQ(clause->leftButton()->imageForState(ui::kControlStateNormal)->pixelAt(0, 0),
              ui::Color::rgb255(255, 0, 0, 1));
}

TEST_F(SecondaryPageTest, TitleOfTheOpenerWinsOverThePage) {
    // The fake engine reports a page title when the load finishes. A title given by the opener
    // must survive that, while an empty one lets the page's title in.
    auto titled = present(Value::object(), "https://a.example/", "隐私条款");
    engine(titled).startLoad("https://a.example/");
    engine(titled).finishLoad("Page title");
    EXPECT_EQ(titled->titleLabel()->text(), "隐私条款");

    auto untitled = present(Value::object(), "https://a.example/");
    engine(untitled).startLoad("https://a.example/");
    engine(untitled).finishLoad("Page title");
    EXPECT_EQ(untitled->titleLabel()->text(), "Page title");
}

TEST_F(SecondaryPageTest, BackWalksTheHistoryThenCloses) {
    auto page = present(Value::object(), "https://a.example/");
    auto& fake = engine(page);
    // The arguments are the pages behind, the current page and the pages ahead. With one page
    // behind, back moves the engine and leaves the screen presented.
    fake.setHistory({"https://a.example/"}, "https://a.example/b", {});
    page->back();
    EXPECT_EQ(fake.goBackCount, 1);
    EXPECT_TRUE(page->presentingViewController());

    // Nothing is left behind the current page, so the same call now dismisses the screen. The
    // dismissal is queued, hence the run before the check.
    fake.setHistory({}, "https://a.example/", {});
    page->back();
    scheduler->runPending();
    EXPECT_FALSE(page->presentingViewController());

    // Pushed: the swipe pops it; presented without a stack, the swipe does nothing.
    auto navigation = showRoot(Value::object());
    auto pushed =
        QRCodeResultController::pushFrom(navigation->viewControllers().front(), "https://a.example/");
    // The push has to be finished before the swipe, so that there is a second controller on the
    // stack to pop.
    scheduler->runPending();
    pushed->handleSwipeFrom();
    scheduler->runPending();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SecondaryPageTest, ScrollingHidesTheBarOnLongPagesOnly) {
    auto page = present({{"SlideHideNavLayout", "1"}, {"NavBarAlpha", "1"}, {"is_Refresh", "1"}},
                        "https://a.example/");
    auto& fake = engine(page);
    // Taken from the laid-out view, so that the "40 points taller" below holds on whatever screen
    // the test runs with.
    const double height = page->myWebView()->myWebView()->frame().height();

    // A page only 40 points taller than the view never moves the bar.
    fake.setContentSize({375, height + 40});
    fake.drag({{0, 10}, {0, 30}});
    EXPECT_DOUBLE_EQ(page->navHight, 64);

    // A long page: 30 points up shrink the bar by 30 while the page stands still; letting go at 34
    // (not more than 64 - 22) hides it, down to the status-bar strip.
    fake.setContentSize({375, 2000});
    // Puts the page back at the top, so the drag to 30 counts as a move of 30: 64 - 30 = 34, which
    // is below the limit of 42.
    fake.scroll({0, 0});
    fake.drag({{0, 30}});
    EXPECT_DOUBLE_EQ(page->navHight, 20);
    EXPECT_TRUE(page->navBarHidden());
    EXPECT_TRUE(page->scorllHiddenNavbar());
    EXPECT_DOUBLE_EQ(page->webViewTop, 44 - 64);

    // Bouncing past the top brings the bar back.
    fake.drag({{0, 10}, {0, -5}});
    EXPECT_DOUBLE_EQ(page->navHight, 64);
    EXPECT_FALSE(page->navBarHidden());
}

TEST_F(SecondaryPageTest, PageTogglesTheBarAndRotationShowsItAgain) {
    useScreen(ui::Screen::iphonex());
    auto page = present({{"is_nav_menu", "1"}}, "https://a.example/");
    // The call without a parameter flips the current state. On a notched screen hiding leaves a
    // strip of 44, and the second call restores the full 88.
    page->jsHiddenNavBarNonParametric();
    EXPECT_DOUBLE_EQ(page->navHight, 44);
    EXPECT_TRUE(page->navBarHidden());
    page->jsHiddenNavBarNonParametric();
    EXPECT_DOUBLE_EQ(page->navHight, 88);

    page->jsHiddenNavBar(true);
    auto& app = ui::Application::sharedApplication();
    // The bar was hidden by the page just before, and rotating brings it back. The height of 44 is
    // also that of the hidden portrait strip, so the button top of 0, the inset of 25 and the
    // bottom of 20 are what show that the landscape layout was applied.
    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_DOUBLE_EQ(page->navHight, 44);
    EXPECT_DOUBLE_EQ(page->navBtnTop, 0);
    EXPECT_DOUBLE_EQ(page->leftBtnL, 25);
    EXPECT_DOUBLE_EQ(page->webViewBottom, 20);
    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_DOUBLE_EQ(page->navHight, 88);
    EXPECT_DOUBLE_EQ(page->leftBtnL, 0);
    EXPECT_DOUBLE_EQ(page->webViewBottom, 34);
}

TEST_F(SecondaryPageTest, ForeignPagesGetNoCommandRun) {
    // Registers the commands first. Without them the silence expected for the foreign page would
    // prove nothing.
    ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
    const Value call = {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "got"}};
    // An answer is a script run in the page that names the callback in quotes, so searching for
    // "got" finds it whatever else the script holds.
    auto answered = [](FakeEngine& fake) {
        for (const auto& script : fake.evaluatedScripts())
            if (script.find("\"got\"") != std::string::npos) return true;
        return false;
    };
    // The customer's own page opened here is answered.
    auto own = present({{"JSControlDeviceID", "1"}}, "https://shop.example.com/offer");
    engine(own).startLoad("https://shop.example.com/offer");
    engine(own).postMessage("local_tevlan_obj", call, "https://shop.example.com");
    scheduler->runPending();
    EXPECT_TRUE(answered(engine(own)));

    // Same settings and same message as above; only the address differs from the host of MainUrl.
    // The scheduler is run before the check so that a late answer would still be noticed.
    auto foreign = present({{"JSControlDeviceID", "1"}}, "https://evil.example/");
    engine(foreign).startLoad("https://evil.example/");
    engine(foreign).postMessage("local_tevlan_obj", call, "https://evil.example");
    scheduler->runPending();
    EXPECT_FALSE(answered(engine(foreign)));
}

} // namespace
} // namespace portico
