/*
 * Checks the about page: its texts and colours, its bar on a notched phone, and the way back. Each
 * test sets up settings, and where needed the info entries or the screen, before it creates the
 * page.
 */
#include "shell/AboutViewController.h"

#include "ShellFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace portico {
namespace {

class AboutViewControllerTest : public testing::ShellFixture {};

TEST_F(AboutViewControllerTest, FilledFromTheSettingsAndTheInfoPlist) {
    writeInfo({{"CFBundleDisplayName", "Shop"}, {"CFBundleShortVersionString", "2.1"}});
    settings({{"is_nav_menu", "0"}, {"StatusBarColor", ""}, {"buildVersion", "build 7"}});
    auto about = std::make_shared<AboutViewController>();
    show(about);
    // An empty colour text reads as clear.
    EXPECT_TRUE(about->navView->backgroundColor().isClear());
    EXPECT_EQ(about->appNameLabel->text(), "Shop V2.1");
    EXPECT_EQ(about->buildLabel->text(), "build 7");
    EXPECT_EQ(about->navBarH, 64); // status bar 20 + 44
}

TEST_F(AboutViewControllerTest, NotchedPhoneTurnsTheBar) {
    // Set before the page is created, so that it is laid out for this phone from the start.
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphonex()));
    settings({});
    auto about = std::make_shared<AboutViewController>();
    show(about);
    auto& app = ui::Application::sharedApplication();
    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // In landscape only the 44 of the bar remain; upright, the status bar adds another 44, giving
    // 88.
    EXPECT_EQ(about->navBarH, 44);
    EXPECT_EQ(about->leftBtnL, 25);
    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(about->navBarH, 88);
    EXPECT_EQ(about->leftBtnL, 0);
}

TEST_F(AboutViewControllerTest, BackDismissesAPresentedPageAndPopsAPushedOne) {
    settings({});
    auto root = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::create(root);
    show(navigation);
    auto pushed = std::make_shared<AboutViewController>();
    navigation->pushViewController(pushed, ui::Animated::No);
    // The same call has to pop here and dismiss below, depending on how the page was shown.
    pushed->back();
    EXPECT_EQ(navigation->topViewController(), root);

    auto presented = std::make_shared<AboutViewController>();
    root->presentViewController(presented, ui::Animated::No);
    // Lets the presentation finish before back() is called.
    scheduler->advance(1);
    presented->back();
    scheduler->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

} // namespace
} // namespace portico
