// The download list's row: a pan uncovers its two actions past 60 points and closes them short of
// it; taps close open actions or select the row; the actions tell the delegate.
#include "services/DownloadCell.h"

#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Window.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using Heard = std::vector<std::string>;

struct Recorder : DownloadCellDelegate {
    bool allow = true;
    Heard heard;
    bool DownloadCellShouldShowRightBtn(DownloadCell&) override { return allow; }
    void DownloadCellShowRightBtn(DownloadCell&) override { heard.push_back("show"); }
    void DownloadCellHiddenRightBtn(DownloadCell&) override { heard.push_back("hide"); }
    void DownloadCellSelecteCell(DownloadCell&) override { heard.push_back("select"); }
    void DownloadCellDeleteCell(DownloadCell&) override { heard.push_back("delete"); }
    void DownloadCellReDownloadCell(DownloadCell&) override { heard.push_back("download again"); }
};

class DownloadCellTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        cell = DownloadCell::create({0, 0, 375, 70});
        window->addSubview(cell);
        recorder = std::make_shared<Recorder>();
        cell->delegate = recorder;
        window->layoutIfNeeded();
    }
    // A slow horizontal drag across the row (no swipe): `by` points, negative to the left.
    void drag(double by, double fromX = 200) {
        window->sendTouch(1, ui::TouchPhase::Began, {fromX, 35});
        for (int step = 1; step <= 4; ++step) {
            clock->advance(0.2);
            window->sendTouch(1, ui::TouchPhase::Moved, {fromX + by * step / 4, 35});
        }
        window->sendTouch(1, ui::TouchPhase::Ended, {fromX + by, 35});
        clock->advance(1);
        window->layoutIfNeeded();
    }
    void tap(double x) {
        window->sendTouch(1, ui::TouchPhase::Began, {x, 35});
        clock->advance(0.05);
        window->sendTouch(1, ui::TouchPhase::Ended, {x, 35});
        clock->advance(1);
    }

    fnd::testing::ScopedVirtualScheduler clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<DownloadCell> cell;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(DownloadCellTest, APanOpensPastSixtyPointsAndClosesShortOfIt) {
    struct Case {
        const char* name;
        bool startOpen;
        double by;
        bool allow;
        double right;
        Heard heard;
    };
    const Case cases[] = {
        {"50 points left: closes again", false, -50, true, 0, {"hide"}},
        {"70 points left: opens", false, -70, true, 120, {"show"}},
        {"150 points left: no further than open", false, -150, true, 120, {"show"}},
        {"open, 30 points back: stays open", true, 30, true, 120, {"show"}},
        {"open, 70 points back: closes", true, 70, true, 0, {"hide"}},
        {"the delegate forbids: nothing moves", false, -70, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cell->showRightBtn(c.startOpen);
        window->layoutIfNeeded();
        recorder->heard.clear();
        recorder->allow = c.allow;
        drag(c.by);
        EXPECT_EQ(cell->right(), c.right);
        EXPECT_EQ(recorder->heard, c.heard);
        // The sliding content has moved left by as much, uncovering the actions.
        EXPECT_EQ(cell->slideView->x(), -c.right);
    }
}

// What the user sees: closed, the row's white content reaches the right edge; open, the red delete
// action fills the last 60 points and the grey download-again action the 60 before.
TEST_F(DownloadCellTest, OpenTheActionsShowAtTheRightEdge) {
    cell->nameLabel->setText("报告.pdf");
    auto colourAt = [&](double x) {
        window->layoutIfNeeded();
        auto picture = ui::Painter::snapshot(*cell, 1);
        return picture ? picture->pixelAt(static_cast<int>(x), 60) : ui::Color{};
    };
    EXPECT_EQ(colourAt(345), ui::Color::whiteColor());
    drag(-70);
    EXPECT_EQ(colourAt(345), ui::Color::redColor());
    EXPECT_EQ(colourAt(285), (ui::Color{0.6, 0.6, 0.6, 1}));
    if (const char* folder = std::getenv("PORTICO_KEEP_DEVICE_PNG")) {
        EXPECT_TRUE(ui::renderPNG(*cell, std::string(folder) + "/download-cell-open.png", 2).ok());
    }
}

TEST_F(DownloadCellTest, TapsSelectionAndTheTwoActions) {
    tap(100);
    EXPECT_EQ(recorder->heard, Heard{"select"});
    cell->showRightBtn(true);
    recorder->heard.clear();
    tap(100); // open: the tap closes
    EXPECT_EQ(cell->right(), 0);
    EXPECT_EQ(recorder->heard, Heard{"hide"});

    cell->showRightBtn(true);
    cell->setSelected(true);
    EXPECT_EQ(cell->right(), 0);

    recorder->heard.clear();
    cell->deleteButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(recorder->heard, Heard{"delete"});
    cell->showRightBtn(true);
    recorder->heard.clear();
    cell->reDownloadButton->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    EXPECT_EQ(cell->right(), 0);
    EXPECT_EQ(recorder->heard, Heard{"hide"}) << "the new download is told once the row has closed";
    clock->advance(DownloadCell::kAnimationSeconds + 0.1);
    EXPECT_EQ(recorder->heard, (Heard{"hide", "download again"}));

    // Without a delegate that allows it, a tap selects nothing.
    recorder->allow = false;
    recorder->heard.clear();
    tap(100);
    EXPECT_EQ(recorder->heard, Heard{});
}

} // namespace
} // namespace portico
