/*
 * Drives a refresh footer with simulated touches and counts how often it asks for more data, then
 * checks how a collection view handles inserted items. The fixture puts a scroll view with the
 * footer in a window; touches go to the window, scroll the list and may end in the footer's block,
 * which raises the counter. Ending or resetting a refresh is queued, so tests run the clock's
 * pending work before they look at the state.
 */
#include "UiTestBase.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Window.h"

namespace portico::ui {
namespace {

class RefreshFooterTest : public UiTest {
protected:
    // The base fixture is set up first, before any view is made. The block captures the fixture
    // itself, so the footer may call it only while the test object lives.
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 320, 480});
        list = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
        list->setContentSize({320, 1000});
        window->addSubview(list);
        footer = RefreshFooter::footerWithRefreshingBlock([this] { ++loads; });
        footer->setTitle("idle", RefreshState::Idle);
        footer->setTitle("loading", RefreshState::Refreshing);
        footer->setTitle("none", RefreshState::NoMoreData);
        list->setRefreshFooter(footer);
        window->layoutTree();
    }
    // A finger dragging the list up by `distance` points and lifting.
    void drag(double distance) {
        window->sendTouch(1, TouchPhase::Began, {100, 400});
        for (double y = 400; y >= 400 - distance; y -= 20) {
            clock->advance(0.016);
            window->sendTouch(1, TouchPhase::Moved, {100, y});
        }
        clock->advance(0.5);
        window->sendTouch(1, TouchPhase::Ended, {100, 400 - distance});
        clock->runPending();
        window->layoutTree();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> list;
    RefreshFooterPtr footer;
    int loads = 0;
};

TEST_F(RefreshFooterTest, LoadsWhenDraggedToTheEndOrTappedAndStaysQuietWithNoMoreData) {
    EXPECT_EQ(footer->frame().origin.y, 1000);
    EXPECT_EQ(list->contentInset().bottom, RefreshFooter::kHeight);
    drag(200); // not at the end yet
    EXPECT_EQ(loads, 0);
    // The furthest offset is 1000 + kHeight - 480, the inset included. Starting 100 points short
    // of it, a drag of 300 is sure to reach the end, while the earlier drag of 200 from the top
    // was not.
    list->setContentOffset({0, 1000 + RefreshFooter::kHeight - 480 - 100});
    drag(300);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(footer->stateLabel()->text(), "loading");
    drag(300); // already loading
    EXPECT_EQ(loads, 1);

    footer->endRefreshing();
    footer->endRefreshingWithNoMoreData(); // queued after the first: ends in "no more"
    clock->runPending();
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(footer->stateLabel()->text(), "none");
    // Calling the handler directly stands in for a tap on the footer. It must do nothing now, and
    // load again once the reset has run.
    footer->touchesEnded({});
    EXPECT_EQ(loads, 1);

    footer->resetNoMoreData();
    clock->runPending();
    footer->touchesEnded({});
    EXPECT_EQ(loads, 2);
}

// A data source whose count the test changes at will. Cells come from the view's reuse pool, so
// the identifier "c" has to be registered before the first layout.
class Items : public CollectionViewDataSource {
public:
    long count = 3;
    long numberOfItemsInSection(CollectionView&, long) override { return count; }
    CollectionViewCellPtr cellForItemAtIndexPath(CollectionView& view, IndexPath p) override {
        auto cell = view.dequeueReusableCell("c", p);
        ++made;
        return cell;
    }
    int made = 0;
};

TEST_F(RefreshFooterTest, InsertedItemsKeepTheShownCellsAndDisagreeingCountsReload) {
    auto view = std::make_shared<CollectionView>(Rect{0, 0, 320, 480});
    view->registerCell("c", [] { return std::make_shared<CollectionViewCell>(); });
    auto items = std::make_shared<Items>();
    view->setDataSource(items);
    window->addSubview(view);
    window->layoutTree();
    auto first = view->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    // The source must already hold the new total when the insertion is announced: 3 shown plus 2
    // inserted agree with 5, so the view can keep its cells, and the check below expects the very
    // same object.
    items->count = 5;
    view->insertItemsAtIndexPaths({{0, 3}, {0, 4}});
    window->layoutTree();
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), first);
    EXPECT_EQ(view->numberOfItemsInSection(0), 5);
    // The data source lost its rows meanwhile: the view follows it instead of adding to old rows.
    items->count = 1;
    // Five old items plus one would make 6, but the source reports 1, and the source's count wins.
    view->insertItemsAtIndexPaths({{0, 0}});
    EXPECT_EQ(view->numberOfItemsInSection(0), 1);
}

} // namespace
} // namespace portico::ui
