// The share panel in the real application on the demo bundle, against WebKitGTK under Xvfb: the web
// screen's share function opens the panel over the window with the targets this desktop can serve,
// the user sees the grid of icons above the cancel bar, and a click on "复制链接" copies the page's
// address and says so.
#include "accounts/YPopView.h"
#include "app/AppDelegate.h"
#include "app/SliderViewController.h"
#include "core/MakerService.h"
#include "gtk/Screenshot.h"
#include "gtk/WindowHost.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/DemoSettings.h"
#include "helpers/gtk/FakePointer.h"
#include "helpers/gtk/NextFrame.h"
#include "helpers/gtk/ViewPoints.h"
#include "platform/device/Clipboard.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

namespace portico {
namespace {

using namespace std::chrono_literals;
using support::spinUntil;

class SharePanelTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_home = portico::testing::makeTempFolder("share-it");
        fnd::Paths::setHome(m_home);
        fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));
        ASSERT_TRUE(m_server.mount("/", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"));
        m_server.server().Post("/api/adve", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":"200","datas":{"ad_pic":"","ad_url":""}})", "application/json");
        });
        m_server.server().Post(MakerService::kAppCountPath,
                               [](const httplib::Request&, httplib::Response& res) {
                                   res.set_content(R"({"code":"404"})", "application/json");
                               });
        ASSERT_TRUE(m_server.start());
        MakerService::setServiceHost(m_server.url(""));
        fnd::Value settings = GetPlist::getDicWithPlist();
        ASSERT_TRUE(settings.is_object()) << "the demo bundle's settings did not load";
        settings["is_share"] = "1";
        settings["JSControlOpenUrl"] = "1";
        portico::testing::installSettings(
            testing::withoutLaunchCovers(testing::onServer(settings, m_server.url(""))));
        sdk::testing::setScript(fnd::Value{{"wechat", {{"installed", true}}}});
    }
    void TearDown() override {
        m_server.stop();
        m_host.reset();
        if (auto& window = AppDelegate::shareInstance().window) window->setRootViewController(nullptr);
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    std::shared_ptr<portico::ViewController> start() {
        auto window = std::make_shared<ui::Window>();
        m_host = std::make_unique<gtk::WindowHost>(window);
        auto& app = AppDelegate::shareInstance();
        app.window = window;
        EXPECT_TRUE(app.application(ui::Application::sharedApplication(), fnd::Value()));
        m_host->present();
        auto tabs = std::dynamic_pointer_cast<GXViewController>(
            SliderViewController::sharedSliderController()->MainVC);
        if (!tabs) return nullptr;
        auto navigation = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(0));
        auto home = std::dynamic_pointer_cast<portico::ViewController>(navigation->viewControllers().front());
        auto web = home->myWebView()->myWebView();
        EXPECT_TRUE(spinUntil(
            [&] { return !web->isLoading() && web->estimatedProgress() >= 1.0 && !web->URL().empty(); }, 20s))
            << "the home page did not load";
        return home;
    }
    std::shared_ptr<YPopView> panel() {
        auto window = AppDelegate::shareInstance().window;
        for (const auto& view : window->subviews())
            if (auto found = std::dynamic_pointer_cast<YPopView>(view)) return found;
        return nullptr;
    }

    net::testing::ScopedFakeReachability m_reachability;
    std::string m_home;
    support::LoopbackServer m_server;
    std::unique_ptr<gtk::WindowHost> m_host;
    testing::FakePointer m_pointer;
};

TEST_F(SharePanelTest, ThePanelShowsTheTargetsAndCopiesTheLink) {
    auto home = start();
    ASSERT_TRUE(home);
    home->share();
    ASSERT_TRUE(spinUntil(
        [&] {
            auto p = panel();
            return p && !p->centerView->homeBtns.empty() && p->centerView->homeBtns.back()->alpha() == 1.0;
        },
        10s))
        << "the share panel did not open";
    auto shown = panel();
    std::vector<std::string> titles;
    for (const auto& button : shown->centerView->homeBtns)
        titles.push_back(button->currentTitle());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"朋友圈", "微信好友", "微博", "系统分享", "浏览器打开", "复制链接"}));
    m_host->sync();
    ASSERT_TRUE(testing::waitForNextFrame(m_host->gtkWindow()));
    const std::filesystem::path picture =
        std::filesystem::path(PORTICO_BINARY_DIR) / "tests" / "share-panel.png";
    ASSERT_TRUE(gtk::saveWindowScreenshot(m_host->gtkWindow(), picture));
    // What the user sees: the WeChat icon's green in the first cell of the grid, white around it.
    auto image = ui::Image::fromFile(picture.string());
    ASSERT_TRUE(image);
    const ui::Rect grid = shown->centerView->convertRectTo(shown->centerView->bounds(), nullptr);
    const double scale = image->pixelWidth() / 375.0;
    const ui::Color white =
        image->pixelAt(static_cast<int>(4 * scale), static_cast<int>((grid.y() + 4) * scale));
    EXPECT_GT(white.red, 0.95);
    EXPECT_GT(white.blue, 0.95);
    const ui::Rect icon = shown->centerView->homeBtns[1]->imageView()->convertRectTo(
        shown->centerView->homeBtns[1]->imageView()->bounds(), nullptr);
    const ui::Color green =
        image->pixelAt(static_cast<int>((icon.midX() - 20) * scale), static_cast<int>(icon.midY() * scale));
    EXPECT_GT(green.green, 0.6);
    EXPECT_LT(green.red, 0.3);

    // "复制链接" copies the page's address and says so.
    const ui::Point copy = testing::centreInWindow(shown->centerView->homeBtns[5]);
    ASSERT_TRUE(m_pointer.click(m_host->gtkWindow(), static_cast<int>(copy.x), static_cast<int>(copy.y)));
    ASSERT_TRUE(spinUntil([] { return ui::testing::lastAlert() != nullptr; }, 5s));
    EXPECT_EQ(ui::testing::lastAlert()->title(), "复制成功");
    std::optional<std::string> copied;
    device::Clipboard::shared().readString(
        [&](std::optional<std::string> text) { copied = text.value_or(""); });
    ASSERT_TRUE(spinUntil([&] { return copied.has_value(); }, 5s));
    EXPECT_EQ(*copied, home->myWebView()->currentUrl());
    EXPECT_TRUE(spinUntil([&] { return panel() == nullptr; }, 5s)) << "the panel stayed";
}

} // namespace
} // namespace portico
