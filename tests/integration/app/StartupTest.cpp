// The real start-up on the demo bundle against WebKitGTK under Xvfb: the application delegate builds
// the window with the root container, the side menu and the drawn tab bar, and the home tab's web
// view loads the demo site's main page from a loopback server.
#include "DemoAppTest.h"
#include "app/SliderViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "support/MainLoop.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace portico {
namespace {

using namespace std::chrono_literals;

using StartupTest = portico::testing::DemoAppTest;

TEST_F(StartupTest, DemoBundleComesUpWithTheMainPageLoaded) {
    ASSERT_TRUE(start());
    auto window = m_window;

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

    // The title reaches the view on its own, possibly after the load has finished.
    ASSERT_TRUE(support::spinUntil(
        [&] {
            return web->URL() == mainUrl && !web->isLoading() && web->estimatedProgress() >= 1.0 &&
                   web->title() == "Portico 演示";
        },
        20s))
        << "loaded: " << web->URL() << ", title: " << web->title();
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
