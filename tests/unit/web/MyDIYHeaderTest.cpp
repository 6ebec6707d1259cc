/*
 * Checks the pull-to-refresh header: where its picture and text stand, when the picture animates
 * and which text goes with each state. A test first writes a picture if it needs one, then place()
 * installs the settings, creates the header and lays it out. Time is virtual, so scheduled work is
 * run by the test itself.
 */
#include "web/MyDIYHeader.h"
#include "helpers/TempFolder.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

// The main bundle and the settings are shared by the whole program, so they are reset around each
// test; otherwise one test's picture folder or refreshType could reach the next.
class MyDIYHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fnd::testing::reset();
        dir = portico::testing::makeTempFolder("header");
        fnd::Bundle::setMain(dir);
    }
    void TearDown() override {
        portico::testing::resetSettings();
        fnd::testing::reset();
        std::filesystem::remove_all(dir);
    }
    // The picture "refresh.gif" of the bundle (any format the image loader decodes).
    void picture(ui::Size pixels) {
        ASSERT_TRUE(ui::Image::filled(pixels, ui::Color::black())->writePNG(dir + "/refresh.gif"));
    }
    // The settings go in before the header is made, so they are in force while it is built. With a
    // height of 50, the frame at y -50 ends exactly at the top of the page.
    std::shared_ptr<MyDIYHeader> place(fnd::Value settings) {
        portico::testing::installSettings(std::move(settings));
        auto header = ui::RefreshHeader::headerWithRefreshingBlock<MyDIYHeader>([] {});
        header->setFrame({0, -50, 375, header->height()});
        header->layoutIfNeeded();
        return header;
    }

    // As a member it is in place before SetUp runs and stays until after TearDown.
    fnd::testing::ScopedVirtualScheduler scheduler;
    std::string dir;
};

TEST_F(MyDIYHeaderTest, PictureAndTextPlacesByRefreshType) {
    picture({100, 50});
    auto withText = place({{"refreshType", "0"}});
    EXPECT_EQ(withText->height(), 50);
    // The text is centred: (375 - 150) / 2 = 112.5. The 100 by 50 picture is scaled to 60 by 30,
    // which keeps its shape, and its right edge, 52.5 + 60, meets the left edge of the text.
    EXPECT_EQ(withText->label()->frame(), ui::Rect(112.5, 0, 150, 50));
    EXPECT_EQ(withText->headerImage()->frame(), ui::Rect(52.5, 10, 60, 30)); // centred at (82.5, 25)
    EXPECT_FALSE(withText->label()->isHidden());

    // The null value stands for a missing setting, which has to act like "1": no text, and the
    // picture in the middle at 375 / 2 = 187.5.
    for (const fnd::Value& type : {fnd::Value("1"), fnd::Value()}) {
        auto alone = place(type.is_null() ? fnd::Value::object() : fnd::Value{{"refreshType", type}});
        EXPECT_TRUE(alone->label()->isHidden());
        EXPECT_EQ(alone->headerImage()->center(), (ui::Point{187.5, 25}));
    }
}

// Out of sight above the page the animated picture stands still: each of its frames would redraw the
// window. It runs while the header is pulled into sight and while it refreshes.
TEST_F(MyDIYHeaderTest, ThePictureAnimatesOnlyWhileTheHeaderShows) {
    std::filesystem::copy_file(PORTICO_SOURCE_DIR "/examples/demo/bundle/refresh.gif", dir + "/refresh.gif");
    auto header = place({{"refreshType", "1"}});
    auto image = header->headerImage();
    // With a single frame there would be nothing to animate, and the checks below would prove
    // nothing.
    ASSERT_GT(image->image()->frameCount(), 1u);
    EXPECT_FALSE(image->isAnimating());
    header->setPullingPercent(0.4);
    EXPECT_TRUE(image->isAnimating());
    header->setPullingPercent(0);
    EXPECT_FALSE(image->isAnimating());
    header->beginRefreshing();
    EXPECT_TRUE(image->isAnimating());
    header->endRefreshing();
    // The return to Idle may be waiting on the scheduler, so the pending work runs before the
    // state is read.
    scheduler->runPending();
    EXPECT_EQ(header->state(), ui::RefreshState::Idle);
    EXPECT_FALSE(image->isAnimating());
}

TEST_F(MyDIYHeaderTest, MissingPictureCountsAsThirtyPointsSquare) {
    auto header = place({{"refreshType", "1"}});
    EXPECT_EQ(header->pictureSize(), ui::Size());
    EXPECT_EQ(header->headerImage()->frame(), ui::Rect(172.5, 10, 30, 30));
}

TEST_F(MyDIYHeaderTest, StateTexts) {
    auto header = place({{"refreshType", "0"}});
    EXPECT_EQ(header->label()->text(), "下拉可以刷新");
    header->setState(ui::RefreshState::Pulling);
    EXPECT_EQ(header->label()->text(), "松开立即刷新");
    header->setState(ui::RefreshState::Refreshing);
    EXPECT_EQ(header->label()->text(), "正在加载数据...");
    // A text that no state uses shows whether the next call writes the label again.
    header->label()->setText("changed");
    header->setState(ui::RefreshState::Refreshing); // the same state: the text is left alone
    EXPECT_EQ(header->label()->text(), "changed");
}

} // namespace
} // namespace portico
