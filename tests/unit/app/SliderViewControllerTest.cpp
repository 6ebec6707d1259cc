/*
 * Drives the root container and its side menu in a real window and checks where the main page and
 * the menu end up after calls and drags. Animations and main-queue work move only with the virtual
 * clock, so the tests advance it by a second before they read a final pose. Other tests cover the
 * safe area, the state read from the settings, the orientation codes and the shadow.
 */
#include "app/SliderViewController.h"

#include "app/AppDelegate.h"
#include "app/LaunchFlow.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "shell/LeftViewController.h"
#include "shell/PrimitiveTool.h"

#include <gtest/gtest.h>

#include <optional>

namespace portico {
namespace {

using fnd::Value;

class SliderViewControllerTest : public portico::testing::PorticoTest {
protected:
    // The start-up's window, root container and side menu for these settings (375 x 667 screen).
    std::shared_ptr<SliderViewController> start(Value settings) {
        // Defaults that let the menu exist; a test's own keys replace them in update(), as
        // is_left_menu "0" does in the test without a menu.
        Value base = {{"MainUrl", "https://shop.example.com/"}, {"is_left_menu", "1"}};
        base.update(settings);
        portico::testing::installSettings(base);
        AppDelegate::shareInstance().setLeftView();
        auto slider = SliderViewController::sharedSliderController();
        // Layout comes before the queue is drained, so the frames are in place when the tests
        // start to read or drag them.
        AppDelegate::shareInstance().window->layoutTree();
        m_scheduler->runPending();
        return slider;
    }
    // The cast is unchecked: LeftVC must hold a LeftViewController.
    std::shared_ptr<LeftViewController> menu(const std::shared_ptr<SliderViewController>& slider) {
        return std::static_pointer_cast<LeftViewController>(slider->LeftVC);
    }
    // Drags one finger horizontally in four equal moves 16 ms apart. drag(10, 90) moves to 30, 50,
    // 70 and 90 and lifts there, a travel of 80 points. The last second lets the opening or
    // closing animation finish.
    void drag(double fromX, double toX) {
        auto window = AppDelegate::shareInstance().window;
        window->sendTouch(1, ui::TouchPhase::Began, {fromX, 300});
        const double step = (toX - fromX) / 4;
        for (int i = 1; i <= 4; ++i) {
            m_scheduler->advance(0.016);
            window->sendTouch(1, ui::TouchPhase::Moved, {fromX + step * i, 300});
        }
        window->sendTouch(1, ui::TouchPhase::Ended, {toX, 300});
        m_scheduler->advance(1);
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
};

TEST_F(SliderViewControllerTest, PagesGetNoBottomSafeAreaOnNotchScreens) {
    // The screen has to be replaced before start(), which builds the window.
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphonex()));
    auto slider = start(Value::object());
    auto window = AppDelegate::shareInstance().window;
    EXPECT_DOUBLE_EQ(window->safeAreaInsetsOfWindow().bottom, 34);
    // The root container takes the bottom inset back: its pages lay out that space themselves.
    EXPECT_DOUBLE_EQ(slider->MainVC->view()->safeAreaInsets().bottom, 0);
    EXPECT_DOUBLE_EQ(slider->MainVC->view()->safeAreaInsets().top, window->safeAreaInsetsOfWindow().top);
}

TEST_F(SliderViewControllerTest, OpenPoseBySliderType) {
    struct Case {
        Value type;
        double mainX;
        double mainScale;
        bool darkens;
    };
    const Case cases[] = {
        {Value(), 247.5, 517.0 / 667, false}, // missing: slides and shrinks
        {"1", 247.5, 1.0, false},             // slides
        {"2", 0, 1.0, true},                  // the menu slides over the still main page
    };
    for (const auto& c : cases) {
        SetUp();
        Value settings = Value::object();
        // A null type leaves the key out altogether, to test the default rather than an empty
        // setting.
        if (!c.type.is_null()) settings["Slidertype"] = c.type;
        auto slider = start(settings);
        auto left = menu(slider);
        // Closed: the menu content sits one offset to the left.
        EXPECT_DOUBLE_EQ(left->contentViewX(), -247.5) << c.type;
        // The closed menu waits at the scale the main page will shrink to. On opening the two
        // trade places: for the default type the menu grows from 517/667 to 1 while the main page
        // shrinks from 1 to 517/667.
        EXPECT_NEAR(left->contentView()->transform().a, c.mainScale, 1e-6) << c.type;

        slider->showLeftViewController();
        m_scheduler->advance(1);
        EXPECT_TRUE(slider->showingLeft()) << c.type;
        EXPECT_NEAR(slider->mainContentView()->frame().x(), c.mainX, 1e-3) << c.type;
        EXPECT_NEAR(slider->mainContentView()->transform().a, c.mainScale, 1e-6) << c.type;
        EXPECT_DOUBLE_EQ(left->contentViewX(), 0) << c.type;
        EXPECT_TRUE(left->contentView()->transform().isIdentity()) << c.type;
        EXPECT_NEAR(left->view()->backgroundColor().alpha, c.darkens ? 0.5 : 0.0, 1e-9) << c.type;
        // Only one side takes touches at a time: the menu while it is open, the main page once it
        // is closed again.
        EXPECT_TRUE(slider->leftSideView()->isUserInteractionEnabled());
        EXPECT_FALSE(slider->MainVC->view()->isUserInteractionEnabled());

        slider->showLeftViewController(); // a second call closes
        m_scheduler->advance(1);
        EXPECT_FALSE(slider->showingLeft()) << c.type;
        EXPECT_NEAR(slider->mainContentView()->frame().x(), 0, 1e-9) << c.type;
        EXPECT_TRUE(slider->mainContentView()->transform().isIdentity()) << c.type;
        EXPECT_FALSE(slider->leftSideView()->isUserInteractionEnabled());
        EXPECT_TRUE(slider->MainVC->view()->isUserInteractionEnabled());
        TearDown();
    }
}

TEST_F(SliderViewControllerTest, PanReleasedAtTheThresholdClosesOnePointMoreOpens) {
    // Type 1 slides without scaling, so the frame's x is the plain offset, and swipe mode 2 lets
    // the finger open the menu.
    auto slider = start({{"Slidertype", "1"}, {"is_swipe", "2"}});
    drag(10, 90); // 80 points
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_NEAR(slider->mainContentView()->frame().x(), 0, 1e-9);
    // The first drag sprang back to 0, so this one starts from the closed pose too and its travel
    // is the full 81 points.
    drag(10, 91); // 81 points
    EXPECT_TRUE(slider->showingLeft());
    EXPECT_NEAR(slider->mainContentView()->frame().x(), 247.5, 1e-3);
}

TEST_F(SliderViewControllerTest, CloseWithoutAnimationPutsTheMainPageBackAtOnce) {
    auto slider = start({{"Slidertype", "1"}});
    slider->showLeftViewController();
    m_scheduler->advance(1);
    ASSERT_NEAR(slider->mainContentView()->frame().x(), 247.5, 1e-3);
    // Stays empty if the block is not called, which a plain bool could not tell from a false
    // result.
    std::optional<bool> finished;
    slider->closeSideBarWithAnimate(false, [&](bool f) { finished = f; });
    // The clock has not moved since the call, so the block and the changes checked below must have
    // happened before it returned.
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_TRUE(slider->MainVC->view()->isUserInteractionEnabled());
    EXPECT_TRUE(slider->mainContentView()->transform().isIdentity());
    EXPECT_NEAR(slider->mainContentView()->frame().x(), 0, 1e-9); // not left aside
    AppDelegate::shareInstance().window->layoutTree();
    EXPECT_NEAR(slider->mainContentView()->frame().x(), 0, 1e-9); // nor put back by the next layout
}

TEST_F(SliderViewControllerTest, MainPanBeginsOnlyForSwipeModeTwo) {
    for (const char* swipe : {"0", "1"}) {
        SetUp();
        auto slider = start({{"Slidertype", "1"}, {"is_swipe", swipe}});
        drag(10, 200);
        EXPECT_FALSE(slider->showingLeft()) << swipe;
        // The swipe mode limits only the finger; the same container still opens through the
        // method.
        slider->showLeftViewController(); // opening by call still works
        m_scheduler->advance(1);
        EXPECT_TRUE(slider->showingLeft()) << swipe;
        TearDown();
    }
    // With the pan not allowed to open the menu, it can still close an open one.
    SetUp();
    auto slider = start({{"Slidertype", "1"}, {"is_swipe", "2"}});
    slider->canPanShowLeft = false;
    drag(10, 200);
    EXPECT_FALSE(slider->showingLeft());
    slider->showLeftViewController();
    m_scheduler->advance(1);
    // A drag of 200 points to the left, starting on the main page, which now lies aside at 247.5.
    drag(300, 100);
    EXPECT_FALSE(slider->showingLeft());
}

TEST_F(SliderViewControllerTest, NoMenuWhenTheSettingsForbidIt) {
    // Swipe mode 2 is on, so the missing menu comes from is_left_menu alone. LeftVC still exists,
    // but its view is in no superview.
    auto slider = start({{"is_left_menu", "0"}, {"is_swipe", "2"}});
    slider->showLeftViewController();
    m_scheduler->advance(1);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_EQ(slider->LeftVC->view()->superview(), nullptr); // not installed
}

TEST_F(SliderViewControllerTest, SharedStateFromSettingsAndOrientationCodes) {
    auto slider = start({{"controlHidenNavBar", "1"}, {"controlHidenTabBar", "0"}, {"is_swipe", "2"}});
    // The settings' values are taken over as they are, despite the "Hiden" in their keys: "1"
    // makes showNavBar true and "0" makes showTabBar false.
    EXPECT_TRUE(slider->showNavBar);
    EXPECT_FALSE(slider->showTabBar);
    EXPECT_EQ(slider->swipeFun, 2);
    EXPECT_TRUE(slider->preloadArray().is_null()); // no "PreloadSetting" in the bundle

    slider->setScreenOrientation(2);
    EXPECT_EQ(slider->orientation, 0); // applied on the main queue
    m_scheduler->runPending();
    // Code 2 allows landscape right alone: mask 8 is 1 << 3.
    EXPECT_EQ(slider->supportedInterfaceOrientations(), 8u);
    EXPECT_EQ(slider->preferredInterfaceOrientationForPresentation(),
              ui::InterfaceOrientation::LandscapeRight);
    // An unknown code does not keep the previous landscape lock: it falls back to mask 26 and no
    // preferred orientation.
    slider->setScreenOrientation(7);
    m_scheduler->runPending();
    EXPECT_EQ(slider->supportedInterfaceOrientations(), 26u);
    EXPECT_EQ(slider->preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Unknown);
}

TEST_F(SliderViewControllerTest, ShadowOnlyForNewerDevices) {
    auto slider = start(Value::object());
    const std::pair<const char*, bool> cases[] = {
        {"iPhone3,1", false}, {"iPad1,1", false}, {"iPhone4,1", true}, {"iPad2,5", true}};
    for (const auto& [machine, shadow] : cases) {
        // All cases share one container, so the opacity is cleared first; otherwise a shadow from
        // an earlier case could pass for this one's.
        slider->mainContentView()->setShadowOpacity(0);
        // The model is read when the shadow is configured, not when the container is built, so
        // changing it on the shared device between calls is enough.
        ui::Device::currentDevice().machine = machine;
        slider->configureViewShadowWithDirection(1);
        EXPECT_DOUBLE_EQ(slider->mainContentView()->shadowOpacity(), shadow ? 0.2 : 0.0) << machine;
    }
}

} // namespace
} // namespace portico
