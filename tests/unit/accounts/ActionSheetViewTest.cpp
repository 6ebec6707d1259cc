/*
 * Shows the sheet in a key window under a virtual clock, then compares its frames with fixed
 * numbers and taps it at window coordinates. The show() helper builds the sheet, hooks its click
 * block to m_clicked and runs the clock past the slide-in, so a test starts with a settled layout.
 * Closing is animated too, which is why the clock is advanced again before a test asks whether the
 * sheet has left its superview.
 */
#include "accounts/ActionSheetView.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <set>

namespace portico {
namespace {

class ActionSheetViewTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        m_window->makeKeyAndVisible();
    }
    std::shared_ptr<ActionSheetView> show(std::size_t titles, std::size_t images, const std::string& prompt,
                                          int style) {
        std::vector<std::string> t, i;
        for (std::size_t k = 0; k < titles; ++k)
            t.push_back("t" + std::to_string(k));
        for (std::size_t k = 0; k < images; ++k)
            i.push_back("none" + std::to_string(k));
        auto sheet = ActionSheetView::initWithShareHeadOprationWith(t, i, prompt, style);
        // Indices from every sheet shown in one test gather in the same vector, so later
        // expectations include earlier taps.
        sheet->btnClick = [this](long index) { m_clicked.push_back(index); };
        m_window->addSubview(sheet);
        // Frames are read right after this returns; without the advance the sheet could still be
        // on its way up.
        m_scheduler->advance(0.3);
        return sheet;
    }
    static ui::Point centreOf(const ui::ViewPtr& view) {
        // The centre is in the view's own coordinates, while tap() takes a point of the window.
        return view->convertPointTo(view->bounds().center(), nullptr);
    }

    // Declared ahead of the window, so the clock outlives the views that schedule animations on
    // it.
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    std::shared_ptr<ui::Window> m_window;
    std::vector<long> m_clicked;
};

TEST_F(ActionSheetViewTest, GeometryOfBothStyles) {
    const double sh = ui::Screen::mainScreen().bounds().height();
    struct Case {
        const char* what;
        std::size_t titles, images;
        const char* prompt;
        int style;
        double height;
        std::vector<double> rowTops; // of the entries, in the sheet or its card
        std::size_t columns;
    };
    // Rows repeat a top once per column: six entries in three columns give 52 three times, then
    // 128 three times. The list puts its three entries 50 apart in a single column.
    const std::vector<Case> cases = {
        {"grid of six with a prompt", 6, 6, "分享至", 0, 275, {52, 52, 52, 128, 128, 128}, 3},
        {"grid of four without prompt", 4, 4, "", 0, 154, {7, 7, 7, 7}, 4},
        {"list of three with a prompt", 3, 0, "分享至", 1, 252, {45, 95, 145}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = show(c.titles, c.images, c.prompt, c.style);
        auto back = sheet->backGroundView();
        EXPECT_DOUBLE_EQ(back->frame().height(), c.height);
        EXPECT_DOUBLE_EQ(back->frame().y(), sh - c.height) << "slid in flush with the bottom";
        const long base = c.style == 0 ? ActionSheetView::kGridTag : ActionSheetView::kListTag;
        std::vector<double> tops;
        std::set<double> lefts;
        for (std::size_t k = 0; k < c.rowTops.size(); ++k) {
            auto entry = sheet->viewWithTag(base + static_cast<long>(k));
            ASSERT_TRUE(entry);
            tops.push_back(entry->frame().y());
            lefts.insert(entry->frame().x());
        }
        EXPECT_EQ(tops, c.rowTops);
        // Distinct left edges count the columns, for example six entries with three different x
        // values.
        EXPECT_EQ(lefts.size(), c.columns);
        sheet->removeFromSuperview();
    }
}

TEST_F(ActionSheetViewTest, AnEntryReportsItsIndexTheDimmedAreaOnlyCloses) {
    auto list = show(3, 0, "分享至", 1);
    m_window->tap(centreOf(list->viewWithTag(ActionSheetView::kListTag + 1)));
    m_scheduler->advance(0.3);
    EXPECT_EQ(m_clicked, std::vector<long>{1});
    EXPECT_FALSE(list->superview()) << "closed and removed";

    auto grid = show(6, 6, "分享至", 0);
    m_window->tap(centreOf(grid->viewWithTag(ActionSheetView::kGridTag + 4)));
    m_scheduler->advance(0.3);
    // The 1 is still there from the list above; the grid added the 4.
    EXPECT_EQ(m_clicked, (std::vector<long>{1, 4}));

    auto dimmed = show(3, 0, "", 1);
    m_window->tap({10, 10});
    m_scheduler->advance(0.3);
    EXPECT_FALSE(dimmed->superview());
    // Still two indices, so closing by the dimmed area reported none.
    EXPECT_EQ(m_clicked.size(), 2u);

    // A tap inside the sheet but on no entry does nothing.
    auto stays = show(3, 0, "分享至", 1);
    m_window->tap(centreOf(stays->proL()));
    m_scheduler->advance(0.3);
    EXPECT_TRUE(stays->superview());
    EXPECT_EQ(m_clicked.size(), 2u);

    // Whatever the name suggests, the value ends up as the alpha of the sheet's background colour.
    stays->setDuration(0.6);
    EXPECT_DOUBLE_EQ(stays->backgroundColor().alpha, 0.6);
}

} // namespace
} // namespace portico
