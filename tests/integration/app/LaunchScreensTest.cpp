// The launch screens of the real start-up on the demo bundle under Xvfb: the start page, the privacy
// statement, the guide pages, the stored advertisement and the floating button, each over the main
// page that the demo site's loopback server serves, seen in the window's screenshot and in the
// server's request log. A test may start the application more than once on the same home, as a user
// starts it again.
//
// Nothing here waits for a count-down to run out: every cover is made to last longer than any wait
// and is then left by the user's skip, so a slow machine only makes the test slower.
#include "app/AppDelegate.h"
#include "app/IntroductionView.h"
#include "app/PrivacyView.h"
#include "app/SliderViewController.h"
#include "gtk/Screenshot.h"
#include "gtk/WindowHost.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/DemoSettings.h"
#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/NextFrame.h"
#include "helpers/gtk/ViewPoints.h"
#include "helpers/gtk/WindowPicture.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "shell/SuspersionBtn.h"
#include "shell/SuspersionShowView.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace portico {
namespace {

using testing::centreInWindow;
using testing::describe;
using testing::near;
using testing::Rgb;

using namespace std::chrono_literals;
using support::spinUntil;

// The demo's start image is one colour (examples/demo/bundle/MyNewlauchImg.png).
constexpr Rgb kStartImage{0xFF, 0xB3, 0x00};
// The advertisement picture the test's service hands out (the demo site has an "ad.png" of its own).
constexpr Rgb kAdvertisement{0x20, 0x40, 0xC0};
// The demo's floating button picture is one colour (examples/demo/bundle/float_bt.png).
constexpr Rgb kFloatButton{0xF5, 0x7C, 0x00};
// Longer than any wait of a test: covers end by the user's skip.
constexpr const char* kLongCover = "120";

class LaunchScreensTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_home = portico::testing::makeTempFolder("launch-it");
        auto& server = m_server.server();
        ASSERT_TRUE(m_server.mount("/", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"));
        server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(m_lock);
            m_requests.push_back(req.path);
        });
        server.Post("/api/adve", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(m_lock);
            res.set_content(m_advertisementAnswer, "application/json");
        });
        const auto png =
            ui::Image::filled({8, 8}, ui::Color{kAdvertisement.r / 255.0, kAdvertisement.g / 255.0,
                                                kAdvertisement.b / 255.0, 1})
                ->pngData();
        const std::string picture(png.begin(), png.end());
        server.Get("/launch-ad.png", [picture](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture, "image/png");
        });
        ASSERT_TRUE(m_server.start());
    }
    void TearDown() override {
        // The server's handlers and logger use the fixture's members: it stops while they all live.
        m_server.stop();
        stop();
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    // One start of the application on the demo bundle, its launch covers off but for the changes
    // given; the home (user defaults, caches) stays between the starts of one test.
    std::shared_ptr<SliderViewController> launch(const fnd::Value& changes) {
        stop();
        // The previous start ends as the program does: its user defaults are written out (the reset
        // below drops what is not).
        fnd::UserDefaults::standardUserDefaults().synchronize();
        PorticoTest::TearDown();
        PorticoTest::SetUp();
        fnd::Paths::setHome(m_home);
        fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));
        fnd::Value settings = GetPlist::getDicWithPlist();
        EXPECT_TRUE(settings.is_object()) << "the demo bundle's settings did not load";
        settings = testing::withoutLaunchCovers(testing::onServer(settings, m_server.url("")));
        for (const auto& [key, value] : changes.items())
            settings[key] = value;
        testing::installSettings(settings);
        ui::Application::sharedApplication().setTerminator([this](int code) { m_exitCode = code; });
        m_exitCode.reset();

        auto window = std::make_shared<ui::Window>();
        m_host = std::make_unique<gtk::WindowHost>(window);
        auto& app = AppDelegate::shareInstance();
        app.window = window;
        EXPECT_TRUE(app.application(ui::Application::sharedApplication(), fnd::Value()));
        m_host->present();
        return SliderViewController::sharedSliderController();
    }
    void stop() {
        m_host.reset();
        if (auto& window = AppDelegate::shareInstance().window) window->setRootViewController(nullptr);
    }

    std::shared_ptr<webview::WebView> mainWebView(const std::shared_ptr<SliderViewController>& slider) {
        auto screen = std::dynamic_pointer_cast<portico::ViewController>(slider->MainVC);
        if (auto tabs = std::dynamic_pointer_cast<GXViewController>(slider->MainVC)) {
            if (auto home =
                    std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()))
                screen = std::dynamic_pointer_cast<portico::ViewController>(home->topViewController());
        }
        return screen ? screen->myWebView()->myWebView() : nullptr;
    }
    bool mainPageLoaded(const std::shared_ptr<SliderViewController>& slider) {
        auto web = mainWebView(slider);
        return web && web->URL() == m_server.url("/index.html") && !web->isLoading() &&
               web->estimatedProgress() >= 1.0;
    }
    // Waits for the main page as long as any first load of the engine may take, and says what the
    // page shows when it does not come.
    ::testing::AssertionResult waitForMainPage(
        const std::shared_ptr<SliderViewController>& slider,
        const std::function<bool()>& also = [] { return true; }) {
        if (spinUntil([&] { return mainPageLoaded(slider) && also(); }, 30s))
            return ::testing::AssertionSuccess();
        auto web = mainWebView(slider);
        if (!web) return ::testing::AssertionFailure() << "no main page";
        return ::testing::AssertionFailure()
               << "main page: " << web->URL() << (web->isLoading() ? " loading" : "") << " progress "
               << web->estimatedProgress() << ", requests of it " << requests("/index.html");
    }
    int requests(const std::string& path) {
        std::lock_guard lock(m_lock);
        return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), path));
    }
    void answerAdvertisement(std::string body) {
        std::lock_guard lock(m_lock);
        m_advertisementAnswer = std::move(body);
    }

    // The colour of a point (in points) of the window as it is drawn next.
    std::optional<Rgb> pixelAt(double x, double y) { return testing::windowPixel(m_host->gtkWindow(), x, y); }
    // A click of the first button at a point of the window (in points).
    void click(ui::Point at) {
        ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
        EXPECT_TRUE(m_pointer.click(m_host->gtkWindow(), static_cast<int>(at.x), static_cast<int>(at.y)));
    }

    net::testing::ScopedFakeReachability m_reachability{net::NetworkStatus::ReachableViaWiFi};
    std::string m_home;
    support::LoopbackServer m_server;
    std::unique_ptr<gtk::WindowHost> m_host;
    testing::FakePointer m_pointer;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::string m_advertisementAnswer = R"({"code":"200","datas":{"ad_type":"3"}})";
    std::optional<int> m_exitCode;
};

TEST_F(LaunchScreensTest, StartPageCoversTheMainPageUntilSkipped) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    auto slider = launch({{"isRemoveLaunchImg", "1"},
                          {"startPageTime", kLongCover},
                          {"isShowSkip", "1"},
                          {"jumpCanRedeploy", "跳过 "}});
    ASSERT_TRUE(slider->imageView);
    // The start image is on screen from the first picture, with its count-down.
    const auto first = pixelAt(187, 400);
    EXPECT_TRUE(near(first, kStartImage)) << describe(first);
    EXPECT_EQ(slider->timeButton()->currentTitle().rfind("跳过 ", 0), 0u);
    // The main page loads underneath while the start image is up.
    ASSERT_TRUE(waitForMainPage(slider));
    EXPECT_EQ(requests("/index.html"), 1);
    const auto covered = pixelAt(187, 400);
    EXPECT_TRUE(near(covered, kStartImage)) << describe(covered);

    click(centreInWindow(slider->timeButton()));
    ASSERT_TRUE(spinUntil([&] { return !slider->imageView; }, 10s));
    const auto uncovered = pixelAt(187, 400);
    EXPECT_FALSE(near(uncovered, kStartImage)) << describe(uncovered);
    // The page was not loaded again for being uncovered.
    EXPECT_EQ(requests("/index.html"), 1);
}

TEST_F(LaunchScreensTest, PrivacyStatementAtTheFirstLaunchAgreeKeptRefuseExits) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    const fnd::Value privacy = {{"isOpenPrivacyStatement", "1"},
                                {"privacy_statement_title", "隐私政策"},
                                {"privacy_statement_content", "请阅读《用户协议》和《隐私政策》。"},
                                {"privacy_statement_clause_left", "《用户协议》"},
                                {"privacy_statement_clause_right", "《隐私政策》"},
                                {"privacy_statement_sure_text", "同意"},
                                {"privacy_statement_refuse_text", "不同意"}};
    auto slider = launch(privacy);
    ASSERT_TRUE(spinUntil([&] { return slider->pView != nullptr; }, 10s));
    ASSERT_TRUE(waitForMainPage(slider));
    // The white card over the page, beside its title.
    const ui::Rect frame = slider->pView->convertRectTo(slider->pView->bounds(), nullptr);
    const auto card = pixelAt(frame.minX() + 20, frame.minY() + 20);
    EXPECT_TRUE(near(card, {255, 255, 255})) << describe(card);
    click(centreInWindow(slider->pView->agreeButton()));
    ASSERT_TRUE(spinUntil([&] { return !slider->pView; }, 10s));
    EXPECT_FALSE(m_exitCode);

    // Started again on the same home: the agreement was kept, no card.
    slider = launch(privacy);
    ASSERT_TRUE(waitForMainPage(slider));
    EXPECT_FALSE(slider->pView);

    // A new home: the card again. Refusing ends the program with status 0, and what the user
    // defaults hold is on disk by then.
    std::filesystem::remove_all(m_home);
    std::filesystem::create_directories(m_home);
    slider = launch(privacy);
    ASSERT_TRUE(spinUntil([&] { return slider->pView != nullptr; }, 10s));
    fnd::UserDefaults::standardUserDefaults().setObject("kept", std::string("yes"));
    click(centreInWindow(slider->pView->refuseButton()));
    ASSERT_TRUE(spinUntil([&] { return m_exitCode.has_value(); }, 10s));
    EXPECT_EQ(*m_exitCode, 0);
    const auto stored =
        fnd::readFile(fnd::joinPath(fnd::Paths::preferences(), fnd::Paths::appIdentifier() + ".plist"));
    ASSERT_TRUE(stored.ok());
    EXPECT_NE(stored->find("kept"), std::string::npos);
}

TEST_F(LaunchScreensTest, GuidePagesThenTheMainPage) {
    auto slider = launch({{"is_guid_images", "1"},
                          {"Guide_images", fnd::Value::array({"MyNewlauchImg.png", "MyNewlauchImg.png"})},
                          {"isRemoveLaunchImg", "1"}});
    auto guide = slider->introductionView();
    ASSERT_TRUE(guide);
    const auto shown = pixelAt(187, 300);
    EXPECT_TRUE(near(shown, kStartImage)) << describe(shown);
    // The start page does not come in a launch with guide pages.
    EXPECT_FALSE(slider->imageView);
    ASSERT_TRUE(waitForMainPage(slider));
    // To the last page, and in.
    guide->pagingScrollView->setContentOffset({375, 0});
    guide->enterButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    ASSERT_TRUE(spinUntil([&] { return !guide->superview(); }, 10s));
    const auto after = pixelAt(187, 300);
    EXPECT_FALSE(near(after, kStartImage)) << describe(after);

    // The next start of the same version shows no guide pages.
    slider = launch({{"is_guid_images", "1"},
                     {"Guide_images", fnd::Value::array({"MyNewlauchImg.png"})},
                     {"isRemoveLaunchImg", "0"}});
    EXPECT_FALSE(slider->introductionView());
    ASSERT_TRUE(waitForMainPage(slider));
}

TEST_F(LaunchScreensTest, StoredImageAdvertisementShowsAtTheSecondLaunch) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    answerAdvertisement(R"({"code":"200","datas":{"ad_type":"1","is_video":false,"ad_pic":")" +
                        m_server.url("/launch-ad.png") + R"(","ad_url":"","ad_delay_time":120000}})");
    const fnd::Value settings = {{"isRemoveLaunchImg", "1"}, {"is_adve", "1"},
                                 {"adveType", "0"},          {"startPageTime", "1"},
                                 {"isShowSkip", "1"},        {"jumpCanRedeploy", "跳过 "}};
    // First launch: nothing stored yet; the answer is kept and its picture fetched for the next one.
    auto slider = launch(settings);
    ASSERT_TRUE(spinUntil(
        [&] {
            return fnd::UserDefaults::standardUserDefaults().stringForKey("localImgStr") ==
                   m_server.url("/launch-ad.png");
        },
        20s));
    EXPECT_FALSE(slider->advImageView);
    ASSERT_TRUE(waitForMainPage(slider, [&] { return !slider->imageView; }));

    // Second launch: the stored picture covers the page until skipped; it is not fetched again.
    slider = launch(settings);
    ASSERT_TRUE(spinUntil([&] { return slider->advImageView != nullptr; }, 10s));
    const auto shown = pixelAt(187, 400);
    EXPECT_TRUE(near(shown, kAdvertisement)) << describe(shown);
    ASSERT_TRUE(waitForMainPage(slider));
    click(centreInWindow(slider->timeButton()));
    ASSERT_TRUE(spinUntil([&] { return !slider->advImageView && !slider->imageView; }, 10s));
    const auto after = pixelAt(187, 400);
    EXPECT_FALSE(near(after, kAdvertisement)) << describe(after);
}

// The floating button shows its picture over the page; its menu runs an item, goes, and opens again.
TEST_F(LaunchScreensTest, FloatingButtonShowsItsMenuWhichClosesAfterAnItem) {
    if (!m_pointer.usable()) GTEST_SKIP() << "no X display with XTest";
    fnd::Value item = {{"floatMenuItemTitle", "刷新"},
                       {"floatMenuItemImage", "refresh"},
                       {"floatMenuItemFunction", "7"},
                       {"floatMenuItemJs", ""}};
    auto slider = launch({{"isFloatMenu", "1"}, {"floatMenuList", fnd::Value::array({item})}});
    ASSERT_TRUE(waitForMainPage(slider));
    auto button = slider->suBtn();
    ASSERT_TRUE(button->superview());
    const ui::Point centre = centreInWindow(button);
    const auto picture = pixelAt(centre.x, centre.y);
    EXPECT_TRUE(near(picture, kFloatButton)) << describe(picture);

    auto menuLayer = [] {
        return ui::findView(AppDelegate::shareInstance().window, [](const ui::View& v) {
            return v.accessibilityIdentifier() == "SuspersionShowView.window";
        });
    };
    click(centre);
    ASSERT_TRUE(spinUntil([&] { return menuLayer() != nullptr; }, 10s));
    const auto items = ui::findViews<SuspersionShowButton>(menuLayer());
    ASSERT_EQ(items.size(), 1u);
    // The item ("7") loads the page again, and the menu goes from the window.
    const int loads = requests("/index.html");
    click(centreInWindow(items[0]));
    ASSERT_TRUE(spinUntil([&] { return requests("/index.html") > loads && !menuLayer(); }, 10s))
        << "page loads " << requests("/index.html") - loads << (menuLayer() ? ", menu still up" : "");
    // The button takes taps again.
    click(centre);
    ASSERT_TRUE(spinUntil([&] { return menuLayer() != nullptr; }, 10s));
}

} // namespace
} // namespace portico
