/*
 * Checks the panel of item buttons that slides in over a dim layer: first its layout arithmetic,
 * without any views, then its behaviour in a window. The view tests show a panel, send touches to
 * the window and step a virtual clock through the closing animations. Choosing an item calls the
 * block with it; touching elsewhere or calling hideFromView closes the panel without a choice.
 * Chosen titles gather in the fixture, so one test can check several touches in a row.
 */
#include "accounts/YPopView.h"

#include "accounts/YPanelGeometry.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace portico {
namespace {

TEST(YPanelGeometryTest, GridAndBarByCountAndOrientation) {
    const ui::Size portrait{375, 667}, landscape{667, 375};
    const ui::Rect host{0, 0, 375, 667};
    struct Case {
        int count;
        double gridHeight; // in host heights
        double cellHeight; // in grid heights
    };
    // One to four items make one row and five to eight make two: on a host 667 high the grid is
    // 106.72 or 213.44 high. Counts outside one to eight give an empty grid.
    const std::vector<Case> cases = {{1, 0.16, 1},   {4, 0.16, 1}, {5, 0.32, 0.5},
                                     {8, 0.32, 0.5}, {0, 0, 0},    {9, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const ui::Rect grid = YPanelGeometry::gridFrame(portrait, host, c.count);
        EXPECT_NEAR(grid.height(), c.gridHeight * 667, 1e-9);
        if (c.gridHeight == 0) {
            EXPECT_TRUE(grid.isEmpty());
            // An empty grid has no last cell, and the position checks below would not apply to it.
            continue;
        }
        // The grid stands directly on the cancel bar, which is 50 high in portrait.
        EXPECT_NEAR(grid.y(), 667 - 50 - grid.height(), 1e-9);
        const ui::Rect last =
            YPanelGeometry::cellFrame(c.count - 1, c.count, grid.width(), grid.height(), false, portrait);
        EXPECT_NEAR(last.height(), c.cellHeight * grid.height(), 1e-9);
        EXPECT_NEAR(last.width(), 375 / 4.0, 1e-9);
        // Four columns of 93.75 each. With four items the last is in column 3, at 281.25; with
        // five it starts the second row at 0.
        EXPECT_NEAR(last.x(), ((c.count - 1) % 4) * 375 / 4.0, 1e-9);
    }
    // Landscape: a taller bar, and one row takes 0.4 of the host.
    EXPECT_NEAR(YPanelGeometry::barHeight(landscape), 70 * 375 / 667.0, 1e-9);
    // Three items take one row, 150 high. Six take two rows at 0.56 of the host, 210 high, so the
    // second row does not double the height as it does in portrait.
    EXPECT_NEAR(YPanelGeometry::gridHeight(landscape, 375, 3), 0.4 * 375, 1e-9);
    EXPECT_NEAR(YPanelGeometry::gridHeight(landscape, 375, 6), 0.56 * 375, 1e-9);
    // The group page lies a screen width to the right.
    EXPECT_NEAR(YPanelGeometry::cellFrame(1, 2, 375, 100, true, portrait).x(), 375 + 375 / 4.0, 1e-9);
}

class YPopViewTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        m_window->makeKeyAndVisible();
    }
    // Opens a panel with items titled item0, item1 and so on, and returns it once it has settled.
    // Touches sent earlier could miss buttons still on their way to their places.
    std::shared_ptr<YPopView> show(int count) {
        std::vector<YItemPtr> items;
        for (int i = 0; i < count; ++i)
            items.push_back(std::make_shared<YItem>("item" + std::to_string(i), "none"));
        auto panel = YPopView::showToView(m_window, items,
                                          [this](const YItemPtr& item) { m_chosen.push_back(item->title); });
        m_scheduler->advance(1); // the buttons have moved in
        return panel;
    }
    // Touches are given in window coordinates, so a button's centre has to be converted out of its
    // own system first.
    ui::Point centreOf(const ui::ViewPtr& view) {
        return view->convertPointTo(view->bounds().center(), nullptr);
    }
    // A view counts as shown while it has a superview; a null pointer counts as not shown.
    bool inWindow(const ui::ViewPtr& view) { return view && view->superview() != nullptr; }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::shared_ptr<ui::Window> m_window;
    std::vector<std::string> m_chosen;
};

TEST_F(YPopViewTest, ChoosingCallsTheBlockOnceThenThePanelAndDimLayerLeave) {
    auto panel = show(5);
    ASSERT_TRUE(inWindow(panel));
    ASSERT_TRUE(inWindow(panel->blackView));
    ASSERT_EQ(panel->centerView->homeBtns.size(), 5u);
    m_window->tap(centreOf(panel->centerView->homeBtns[2]));
    // The block has run by the time the tap returns, before any closing animation has advanced.
    EXPECT_EQ(m_chosen, std::vector<std::string>{"item2"});
    m_scheduler->advance(0.2); // the dim layer's 0.15 s fade is over
    EXPECT_FALSE(inWindow(panel->blackView));
    // The panel takes longer to leave than the dim layer and must still be there at 0.2 s.
    EXPECT_TRUE(inWindow(panel));
    m_scheduler->advance(0.14); // 0.33 s after the tap
    EXPECT_FALSE(inWindow(panel));
    // Closing must not report the choice a second time.
    EXPECT_EQ(m_chosen.size(), 1u);
}

TEST_F(YPopViewTest, AFingerThatMovedInsideAButtonMarksTheNextReleaseAsNoChoice) {
    auto panel = show(4);
    const ui::Point p = centreOf(panel->centerView->homeBtns[0]);
    // Moved inside and released inside: no choice, and the mark is spent.
    m_window->sendTouch(1, ui::TouchPhase::Began, p);
    // Two points are enough to count as a move, though the finger is still well inside the button.
    m_window->sendTouch(1, ui::TouchPhase::Moved, {p.x + 2, p.y});
    m_window->sendTouch(1, ui::TouchPhase::Ended, {p.x + 2, p.y});
    EXPECT_TRUE(m_chosen.empty());
    // The release inside used up the mark, so the next touch starts afresh.
    EXPECT_FALSE(panel->centerView->btnCanceled);
    // Moved inside, released outside: the mark stays; the next tap is ignored, the one after works.
    m_window->sendTouch(2, ui::TouchPhase::Began, p);
    m_window->sendTouch(2, ui::TouchPhase::Moved, {p.x + 2, p.y});
    // A height of 5 is near the top of the window, far outside the button, so the button sees no
    // release inside it and the mark is left standing.
    m_window->sendTouch(2, ui::TouchPhase::Ended, {p.x, 5});
    EXPECT_TRUE(panel->centerView->btnCanceled);
    // This tap does not choose anything, but it clears the mark for the one after it.
    m_window->tap(p);
    EXPECT_TRUE(m_chosen.empty());
    m_window->tap(p);
    EXPECT_EQ(m_chosen, std::vector<std::string>{"item0"});
}

TEST_F(YPopViewTest, ATouchAboveTheGridOrOnTheCancelBarCloses) {
    for (bool onBar : {false, true}) {
        auto panel = show(3);
        // The bar is held by a weak pointer and has to be locked for use; the other point, near
        // the top left corner, lies above the grid.
        const ui::Point p = onBar ? centreOf(panel->bottomBar.lock()) : ui::Point{20, 20};
        m_window->tap(p);
        // Half a second is longer than both the dim layer's fade and the panel's own exit.
        m_scheduler->advance(0.5);
        EXPECT_FALSE(inWindow(panel)) << onBar;
        EXPECT_FALSE(inWindow(panel->blackView)) << onBar;
        EXPECT_TRUE(m_chosen.empty());
    }
}

TEST_F(YPopViewTest, NoHostNoPanelNoDimLayer) {
    const std::size_t before = m_window->subviews().size();
    // Without a host the call returns null, and the unchanged subview count shows that no dim
    // layer was left in the window.
    EXPECT_EQ(YPopView::showToView(nullptr, {std::make_shared<YItem>("a", "b")}, {}), nullptr);
    EXPECT_EQ(m_window->subviews().size(), before);
    // hideFromView closes only the panels among the view's subviews.
    auto other = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
    // A plain view beside the panel shows that closing picks out panels and does not clear the
    // whole window.
    m_window->addSubview(other);
    auto panel = show(2);
    YPopView::hideFromView(m_window);
    m_scheduler->advance(0.5);
    EXPECT_FALSE(inWindow(panel));
    EXPECT_TRUE(inWindow(other));
}

} // namespace
} // namespace portico
