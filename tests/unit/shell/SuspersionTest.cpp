/*
 * Checks where a floating button settles, how a panel arranges and closes itself, and how button
 * colours are shaded. Snapping is tested first as a pure calculation and then through touches sent
 * to a window. The panel tests create a panel, add items and show it before reading positions.
 * Time is virtual, so a fade finishes when the scheduler is advanced, and the order of checks and
 * advances matters.
 */
#include "shell/SuspersionBtn.h"
#include "shell/SuspersionShowView.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

// Where a 50 x 50 button released at a place settles.
TEST(SuspersionBtnTest, SnappingTable) {
    struct Case {
        ui::Point released;
        ui::Size screen;
        bool notch;
        ui::Point settled;
    };
    const ui::Size phone{375, 667};
    const ui::Size notched{375, 812};
    // The side margins are 5, so the right edge is 375 - 50 - 5 = 320 and the bottom is 667 - 50 -
    // 5 = 612. On the notched screen the top is 30 and the bottom 717. Near the top or bottom the
    // button keeps its x, clamped to the margins; elsewhere it goes to the nearer side. At x =
    // 162.5 its centre is exactly the middle, 187.5, and it goes right.
    const Case cases[] = {
        {{300, 10}, phone, false, {300, 5}},    {{-20, 10}, phone, false, {5, 5}},
        {{340, 10}, phone, false, {320, 5}},    {{100, 300}, phone, false, {5, 300}},
        {{170, 300}, phone, false, {320, 300}}, {{162.5, 300}, phone, false, {320, 300}},
        {{100, 560}, phone, false, {100, 612}}, {{100, 700}, notched, true, {100, 717}},
        {{100, 20}, phone, false, {5, 20}},     {{100, 30}, notched, true, {100, 30}},
        {{400, 900}, phone, false, {320, 612}}, {{-80, -80}, notched, true, {5, 30}},
    };
    for (const auto& c : cases) {
        const ui::Rect settled = SuspersionBtn::snappedFrame({c.released, {50, 50}}, c.screen, c.notch);
        EXPECT_EQ(settled.origin, c.settled) << c.released.x << "," << c.released.y;
        EXPECT_EQ(settled.size, (ui::Size{50, 50}));
    }
}

class SuspersionBtnDragTest : public portico::testing::PorticoTest {
protected:
    fnd::testing::ScopedVirtualScheduler m_scheduler;
};

TEST_F(SuspersionBtnDragTest, DragMovesAndOnlyAnEndedPanSnaps) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    auto button = SuspersionBtn::buttonWithType(ui::ButtonType::Custom, {100, 100, 50, 50});
    // The centre starts at x = 125, left of the middle at 187.5, which is why the first layout
    // pass sends the button to x = 5.
    button->superView = window;
    window->addSubview(button);
    button->addPanGestureRecognizer();
    window->layoutTree(); // every layout pass snaps: to the left edge
    EXPECT_EQ(button->frame().origin, (ui::Point{5, 100}));
    // Dragged down and to the right of the middle: when the finger lifts it glides to the right edge
    // and keeps its height.
    window->sendTouch(1, ui::TouchPhase::Began, {30, 125});
    window->sendTouch(1, ui::TouchPhase::Moved, {100, 225});
    window->sendTouch(1, ui::TouchPhase::Moved, {265, 325});
    // The finger travels 235 to the right and 200 down from the button's centre. The place is read
    // back instead of computed, and the bounds below are loose, so the test does not depend on how
    // much movement the recogniser uses up before the pan begins.
    const ui::Point dragged = button->frame().origin;
    EXPECT_GT(dragged.x, 160);
    EXPECT_GT(dragged.y, 150);
    window->sendTouch(1, ui::TouchPhase::Ended, {265, 325});
    window->layoutTree();
    EXPECT_EQ(button->frame().origin, (ui::Point{320, dragged.y}));
    // A cancelled pan leaves it where the finger left it.
    window->sendTouch(2, ui::TouchPhase::Began, {345, dragged.y + 25});
    // The second pan starts at the centre of the settled button, 320 + 25 = 345, with a new touch
    // number.
    window->sendTouch(2, ui::TouchPhase::Moved, {300, dragged.y + 25});
    window->sendTouch(2, ui::TouchPhase::Moved, {200, dragged.y + 25});
    const ui::Point left = button->frame().origin;
    EXPECT_LT(left.x, 300);
    // No layout pass may come between the cancel and the check, because a layout pass snaps by
    // itself and would hide the difference between a cancelled and an ended pan.
    window->sendTouch(2, ui::TouchPhase::Cancelled, {200, dragged.y + 25});
    EXPECT_EQ(button->frame().origin, left);
}

class SuspersionShowViewTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        // The window is made key here so that a test can check that it gets this status back once
        // a panel has closed.
        m_window->makeKeyAndVisible();
    }
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::shared_ptr<ui::Window> m_window;
};

// Rows of the panel: title-and-image buttons four a row, image-only three a row.
TEST_F(SuspersionShowViewTest, LayoutTable) {
    auto image = ui::Image::filled({20, 20}, ui::Color::redColor());
    struct Case {
        int items;
        bool titled;
        std::vector<ui::Point> origins;
        double height;
    };
    // Columns are 65 apart and rows 63. Titled items start at x = 5, so the fifth wraps to (5,
    // 73); image-only items start at x = 12 and the fourth wraps. The height is 10 plus 63 for
    // each row: two rows give 136, one gives 73. An empty panel still gets 70.
    const Case cases[] = {
        {5, true, {{5, 10}, {70, 10}, {135, 10}, {200, 10}, {5, 73}}, 136},
        {1, true, {{5, 10}}, 73},
        {4, false, {{12, 10}, {77, 10}, {142, 10}, {12, 73}}, 136},
        {0, true, {}, 70},
    };
    for (const auto& c : cases) {
        auto panel = SuspersionShowView::initWithNewWindow();
        for (int i = 0; i < c.items; ++i)
            c.titled ? panel->addCustomButtonTitle("项" + std::to_string(i), image, {})
                     : panel->addButtonImage(image, {});
        panel->showViewController(nullptr);
        // Stops the case on a wrong number of items, since the loop below uses the same index for
        // both lists.
        ASSERT_EQ(panel->inputs().size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i)
            EXPECT_EQ(panel->inputs()[i]->frame().origin, c.origins[i]) << c.items << " #" << i;
        EXPECT_DOUBLE_EQ(panel->windowHeight, c.height) << c.items;
        EXPECT_DOUBLE_EQ(panel->view()->width(), 265);
        // The next pass takes the new height, centred on the screen.
        panel->layoutButtons();
        // The left edge is (375 - 265) / 2 = 55. For a height of 136 the top is (667 - 136) / 2 =
        // 265.5.
        EXPECT_EQ(panel->view()->frame(), (ui::Rect{55, (667 - c.height) / 2, 265, c.height})) << c.items;
        panel->hideView();
        // Lets the closing fade finish, so that the next case does not start with this panel still
        // on screen.
        m_scheduler->advance(0.5);
    }
}

TEST_F(SuspersionShowViewTest, ItemRunsThenPanelClosesAndOutsideTapCloses) {
    std::vector<std::string> ran;
    auto panel = SuspersionShowView::initWithNewWindow();
    auto item = panel->addCustomButtonTitle("分享", nullptr, [&] { ran.push_back("share"); });
    EXPECT_EQ(item->subuttonType, SuspersionShowButton::TitleOnly); // no image
    EXPECT_DOUBLE_EQ(item->width(), 60);
    panel->setShouldDismissOnTapOutside(true);
    panel->showViewController(nullptr);
    ASSERT_TRUE(panel->BHAlertWindow()->superview());
    // The action runs during this call, before the clock moves, while the panel leaves its parent
    // later, after the fade. Since the action is cleared at once, a second tap during the fade has
    // nothing to run.
    item->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(ran, std::vector<std::string>{"share"});
    EXPECT_FALSE(item->actionBlock); // cleared while the panel fades
    m_scheduler->advance(0.4);
    EXPECT_FALSE(panel->view()->superview());
    EXPECT_TRUE(m_window->isKeyWindow());

    auto second = SuspersionShowView::initWithNewWindow();
    second->addButtonTitle("a", [&] { ran.push_back("a"); });
    second->setShouldDismissOnTapOutside(true);
    second->showViewController(nullptr);
    m_window->tap({10, 10}); // outside the panel
    m_scheduler->advance(0.4);
    EXPECT_FALSE(second->view()->superview());
    // The count is still one from the first panel: closing by a tap outside does not run the
    // item's action.
    EXPECT_EQ(ran.size(), 1u);
}

TEST(SuspersionShowButtonTest, HighlightAndLighterColoursStayInRange) {
    const ui::Color c = ui::Color::rgba(0.1, 0.5, 0.9, 1);
    // Each channel moves by 0.2 and is held between 0 and 1. Darkening takes red from 0.1 to 0,
    // not -0.1, and lightening takes blue from 0.9 to 1, not 1.1. The tolerance allows for
    // rounding in floating-point sums.
    const ui::Color darker = SuspersionShowButton::darkerColorForColor(c);
    EXPECT_NEAR(darker.red, 0, 1e-9);
    EXPECT_NEAR(darker.green, 0.3, 1e-9);
    EXPECT_NEAR(darker.blue, 0.7, 1e-9);
    const ui::Color lighter = SuspersionShowButton::lighterColorForColor(c);
    EXPECT_NEAR(lighter.red, 0.3, 1e-9);
    EXPECT_NEAR(lighter.green, 0.7, 1e-9);
    EXPECT_NEAR(lighter.blue, 1.0, 1e-9);
}

} // namespace
} // namespace portico
