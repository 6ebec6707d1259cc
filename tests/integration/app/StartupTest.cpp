// The real start-up on the demo bundle against WebKitGTK under Xvfb: the application delegate builds
// the window with the root container, the side menu and the drawn tab bar, and the home tab's web
// view loads the demo site's main page from a loopback server.
#include "app/AppDelegate.h"
#include "app/LaunchFlow.h"
#include "app/SliderViewController.h"
#include "gtk/WindowHost.h"
#include "helpers/gtk/DemoSettings.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "shell/PrimitiveTool.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

using namespace std::chrono_literals;

class StartupTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        char pattern[] = "/tmp/portico-startup-it-XXXXXX";
        m_home = mkdtemp(pattern);
        fnd::Paths::setHome(m_home);
        fnd::Bundle::setMain(std::string(PORTICO_BINARY_DIR) + "/bundles/demo");
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphone8()));

        ASSERT_TRUE(m_server.mount("/", std::string(PORTICO_SOURCE_DIR) + "/examples/demo/site"));
        ASSERT_TRUE(m_server.start());
        // The demo bundle's own settings, deciphered with its key, with the site on this server.
        fnd::Value settings = GetPlist::getDicWithPlist();
        ASSERT_TRUE(settings.is_object()) << "the demo bundle's settings did not load";
        portico::testing::installSettings(testing::onServer(settings, m_server.url("")));
    }
    void TearDown() override {
        m_host.reset();
        if (auto& window = AppDelegate::shareInstance().window) window->setRootViewController(nullptr);
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    std::string m_home;
    support::LoopbackServer m_server;
    std::unique_ptr<gtk::WindowHost> m_host;
};

TEST_F(StartupTest, DemoBundleComesUpWithTheMainPageLoaded) {
    auto window = std::make_shared<ui::Window>();
    m_host = std::make_unique<gtk::WindowHost>(window);
    auto& app = AppDelegate::shareInstance();
    app.window = window;
    ASSERT_TRUE(app.application(ui::Application::sharedApplication(), fnd::Value()));
    m_host->present();

    auto slider = SliderViewController::sharedSliderController();
    ASSERT_EQ(window->rootViewController(), slider);
    ASSERT_TRUE(std::dynamic_pointer_cast<LeftViewController>(slider->LeftVC));
    // The main page is the drawn tab bar; its home tab shows the main page of the site.
    auto tabs = std::dynamic_pointer_cast<GXViewController>(slider->MainVC);
    ASSERT_TRUE(tabs);
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    ASSERT_TRUE(home);
    auto screen = std::dynamic_pointer_cast<portico::ViewController>(home->topViewController());
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    const std::string mainUrl = m_server.url("/index.html");

    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == mainUrl && !web->isLoading() && web->estimatedProgress() >= 1.0; }, 20s))
        << "loaded: " << web->URL();
    EXPECT_EQ(web->title(), "Portico 演示");
    // The frame around it: the navigation bar of the demo's settings over the page, the failure page
    // hidden behind the container.
    ASSERT_TRUE(screen->navView());
    EXPECT_FALSE(screen->navView()->isHidden());
    // 64 points with "is_nav_menu" on; the status-bar strip (20) without it.
    EXPECT_DOUBLE_EQ(screen->navHight, fnd::boolValue(GetPlist::getObjectFormKey("is_nav_menu")) ? 64 : 20);
    EXPECT_FALSE(screen->myWebView()->isHidden());
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(m_host->gtkWindow())));
}

} // namespace
} // namespace portico
