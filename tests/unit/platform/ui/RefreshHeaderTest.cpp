#include "UiTestBase.h"

#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

class RefreshHeaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        list = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
        list->setContentSize({320, 2000});
        window->addSubview(list);
        header = RefreshHeader::headerWithRefreshingBlock([this] { ++refreshes; });
        list->setRefreshHeader(header);
        window->layoutTree();
    }
    // A finger dragging the list down by `distance` points, then lifting.
    void pull(double distance, bool lift = true) {
        window->sendTouch(1, TouchPhase::Began, {100, 100});
        for (double y = 100; y <= 100 + distance; y += 10) {
            clock->advance(0.016);
            window->sendTouch(1, TouchPhase::Moved, {100, y});
        }
        if (lift) {
            clock->advance(0.5); // a slow release, no fling
            window->sendTouch(1, TouchPhase::Ended, {100, 100 + distance});
        }
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> list;
    RefreshHeaderPtr header;
    int refreshes = 0;
};

TEST_F(RefreshHeaderTest, PulledPastItsHeightItRefreshesUntilEnded) {
    EXPECT_EQ(header->frame(), Rect(0, -RefreshHeader::kDefaultHeight, 320, RefreshHeader::kDefaultHeight));
    // The content follows at half the finger's speed: 200 points pull it 100 (past 54).
    pull(200, false);
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(refreshes, 0);
    clock->advance(0.5);
    window->sendTouch(1, TouchPhase::Ended, {100, 300});
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_EQ(refreshes, 1);
    // The header stays in view above the content.
    EXPECT_EQ(list->contentInset().top, RefreshHeader::kDefaultHeight);
    EXPECT_EQ(list->contentOffset().y, -RefreshHeader::kDefaultHeight);

    header->endRefreshing();
    EXPECT_EQ(header->state(), RefreshState::Refreshing); // queued
    clock->runPending();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(list->contentInset().top, 0);
    EXPECT_EQ(list->contentOffset().y, 0);
}

TEST_F(RefreshHeaderTest, ShortPullGoesBackWithoutRefreshing) {
    pull(80); // 40 points of content, below the threshold
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(list->contentOffset().y, 0);
}

} // namespace
} // namespace portico::ui
