/*
 * Runs the two-pane category page against a loopback HTTP server and checks what the panes show
 * and which pages were asked for. The fixture's handlers serve a category list whose links lead
 * back to the same server, so choosing a row on the left makes the grid on the right load from
 * there. A test shows the page, drives the panes directly and waits on a condition before it
 * checks anything, because answers arrive asynchronously. The handlers run on the server's own
 * threads, so the record of requests is shared with the test under a mutex.
 */
#include "pages/ClassificationListViewController.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace portico {
namespace {

using net::NetworkStatus;

// The customer's server: three categories; category A has three pages (the third fails), B one page,
// "slow" answers late.
class CategoryPageTest : public testing::PorticoTest {
protected:
    // Settings go in last: they carry the server's addresses, and they must be in place before a
    // test calls show().
    void SetUp() override {
        PorticoTest::SetUp();
        // The links are built when a request arrives, not when the handler is registered, so they
        // use the server's address as it is after start().
        server.server().Get("/cats", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"list":[{"name":"上衣","link":")" + server.url("/goods?c=A") +
                                R"("},{"name":7,"link":")" + server.url("/goods?c=B") +
                                R"("},{"name":"慢","link":")" + server.url("/goods?c=slow") + R"("}]})",
                            "text/html");
        });
        server.server().Get("/goods", [this](const httplib::Request& req, httplib::Response& res) {
            // The page number arrives in "p", the name given by nativeLinkageApiParam. It is
            // pasted unquoted into the answer's "current" below, so a request without it would get
            // invalid JSON.
            const std::string c = req.get_param_value("c"), p = req.get_param_value("p");
            {
                // The lock covers only the push. Held across the sleep below, it would block
                // askedSoFar() and the other category's handler for the whole delay.
                std::lock_guard lock(mutex);
                asked.push_back(c + p);
            }
            // The request is already recorded here, so a test can see that the slow category was
            // asked while its answer is still outstanding.
            if (c == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Also after the recording: "A3" counts as asked although it fails.
            if (c == "A" && p == "3") {
                res.status = 500;
                return;
            }
            // The item's text is category plus page, for example "A2", so the grid's content tells
            // which answer it came from. Each page carries the item twice, hence the counts of 2
            // and 4 in the tests.
            const std::string item = R"({"txt":")" + c + p + R"(","size":14,"color":"FF0000","img":""})";
            // "all" is the number of the last page: 3 for A, 1 for the others. Compared with
            // "current" it tells the grid whether to ask for more.
            const std::string all = c == "A" ? "3" : "1";
            res.set_content(R"({"num":2,"all":)" + all + R"(,"current":)" + p + R"(,"list":[)" + item + "," +
                                item + "]}",
                            "text/html");
        });
        ASSERT_TRUE(server.start());
        testing::installSettings({{"nativeLinkageApiUrl", server.url("/cats")},
                                  {"nativeLinkageApiParam", "p"},
                                  {"isNativeLinkageNav", "1"}});
    }
    // The server stops here and not in its destructor, because `mutex` and `asked`, which its
    // handlers use, are declared after it and so are destroyed before it.
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        server.stop();
        PorticoTest::TearDown();
    }
    std::shared_ptr<ClassificationListViewController> show() {
        page = std::make_shared<ClassificationListViewController>();
        auto navigation = ui::NavigationController::create(page);
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutTree();
        return page;
    }
    // Waits up to ten seconds for the condition, then runs what is still queued and lays the
    // window out, so that frames checked afterwards are current. The result tells only whether the
    // condition was met, so callers assert it.
    bool settle(const std::function<bool()>& done) {
        const bool ok = scheduler->runUntil(done, std::chrono::seconds(10));
        scheduler->runPending();
        if (window) window->layoutTree();
        return ok;
    }
    // Returns a copy taken under the lock, which the caller can compare while handlers go on
    // recording.
    std::vector<std::string> askedSoFar() {
        std::lock_guard lock(mutex);
        return asked;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& item : page->rightView->dataArray)
            out.push_back(fnd::textOf(item, "txt").value_or(""));
        return out;
    }
    // The count alone can already hold with the previous rows, so the loading indicator must be
    // gone as well before the grid counts as settled.
    bool gridShows(std::size_t count) {
        return settle([&] {
            return page->rightView->dataArray.size() == count && !page->rightView->hud()->isShowing();
        });
    }

    fnd::testing::ScopedVirtualScheduler scheduler{false};
    net::testing::ScopedFakeReachability reachability{NetworkStatus::ReachableViaWiFi};
    support::LoopbackServer server;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ClassificationListViewController> page;
    std::mutex mutex;
    std::vector<std::string> asked;
};

TEST_F(CategoryPageTest, TheFirstCategoryShowsMarkedAndItsGridPagesUntilTheLast) {
    show();
    ASSERT_TRUE(gridShows(2));
    auto& left = *page->leftView;
    ASSERT_EQ(left.dataArray.size(), 3u);
    EXPECT_EQ(left.selectedRow(), 0);
    // The cell is taken from the data source method itself. A cell of another class makes the cast
    // null, which the assertion below catches before any use.
    auto first =
        std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(left.cellForRowAtIndexPath(left, {0, 0}));
    auto second =
        std::dynamic_pointer_cast<BHCategoryLeftTableViewCell>(left.cellForRowAtIndexPath(left, {0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->leftLine->isHidden());
    EXPECT_TRUE(second->leftLine->isHidden());
    EXPECT_EQ(second->titleLabel->text(), "7") << "a number as name shows as text";
    EXPECT_EQ(first->backgroundColor(), ui::Color::rgb255(254, 255, 255));
    EXPECT_EQ(second->backgroundColor(), ui::Color::rgb255(245, 246, 247));
    // The panes stand side by side under the header, one point apart.
    EXPECT_DOUBLE_EQ(page->leftView->frame().minY(), NativePageFrame::headerHeight());
    EXPECT_DOUBLE_EQ(page->rightView->frame().minX(), 101);

    // Page 2 comes with the footer; page 3 fails: nothing is added and it is asked again next time.
    auto& grid = *page->rightView;
    // "num" is 2 in the answers, so two cells share the width right of x = 101: on a 375-point
    // screen (375 - 101) / 2 = 137.
    EXPECT_NEAR(grid.sizeForItemAtIndexPath(grid, {0, 0})->width,
                (ui::Screen::mainScreen().bounds().width() - 101) / 2, 1e-9);
    grid.loadMoreData();
    ASSERT_TRUE(gridShows(4));
    grid.loadMoreData();
    // A failed page leaves the grid's size as it was, so the wait goes by the server's third
    // request. That alone comes before the answer is handled, hence the check of the indicator.
    ASSERT_TRUE(settle([&] { return askedSoFar().size() >= 3 && !grid.hud()->isShowing(); }));
    EXPECT_EQ(grid.dataArray.size(), 4u);
    // The counter moves only with a page that arrived, which is what makes the next pull ask for
    // page 3 again.
    EXPECT_EQ(grid.page, 2);
    EXPECT_EQ(askedSoFar(), (std::vector<std::string>{"A1", "A2", "A3"}));

    // Category B: one page of one; the grid starts again from page 1 and a further pull asks nothing.
    left.didSelectRowAtIndexPath(left, {0, 1});
    EXPECT_EQ(left.selectedRow(), 1);
    // The grid held four items of A, so a count of two means they were replaced and not added to.
    ASSERT_TRUE(gridShows(2));
    EXPECT_EQ(names(), (std::vector<std::string>{"B1", "B1"}));
    const auto before = askedSoFar().size();
    grid.loadMoreData();
    // The condition holds at once; the call is there to run queued work, which would include a
    // request wrongly started by the pull.
    settle([] { return true; });
    EXPECT_EQ(grid.footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_EQ(askedSoFar().size(), before);
}

TEST_F(CategoryPageTest, AnAnswerOfTheCategoryLeftIsDropped) {
    show();
    ASSERT_TRUE(gridShows(2));
    auto& left = *page->leftView;
    left.didSelectRowAtIndexPath(left, {0, 2}); // answers late
    left.didSelectRowAtIndexPath(left, {0, 1});
    // Three requests are A1, the slow one and B1. Waiting for all of them proves that the slow
    // category really was asked before B took over.
    ASSERT_TRUE(settle([&] {
        return askedSoFar().size() >= 3 && names() == std::vector<std::string>{"B1", "B1"};
    }));
    // Room for the slow category's answer, which must not land in B's grid.
    scheduler->runUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(names(), (std::vector<std::string>{"B1", "B1"}));
}

TEST_F(CategoryPageTest, OfflineEachCategoryShowsItsOwnFirstPage) {
    show();
    ASSERT_TRUE(gridShows(2));
    // Taken while A is still chosen: the grid's copy belongs to its current category, so after the
    // switch the same call would give B's.
    const PageCopy firstCategory = page->rightView->copy();
    page->leftView->didSelectRowAtIndexPath(*page->leftView, {0, 1});
    ASSERT_TRUE(settle([&] { return names() == std::vector<std::string>{"B1", "B1"}; }));
    // Copies are written on a worker.
    ASSERT_TRUE(settle([&] { return BHCategoryLeftTabelView::copy().load() && firstCategory.load(); }));
    reachability->setStatus(NetworkStatus::NotReachable);
    // The list from its copy shows the first category again, with A's stored page, not B's.
    page->reload();
    ASSERT_TRUE(settle([&] { return names() == std::vector<std::string>{"A1", "A1"}; }));
    EXPECT_EQ(page->leftView->selectedRow(), 0);
    EXPECT_EQ(page->leftView->dataArray.size(), 3u);
}

TEST_F(CategoryPageTest, OfflineWithoutCopiesNothingIsChosen) {
    reachability->setStatus(NetworkStatus::NotReachable);
    show();
    // The panes are empty from the start, so emptiness proves nothing by itself. The request count
    // shows that loading was tried, and the hidden indicator that it ended.
    ASSERT_TRUE(settle([&] {
        return page->leftView && page->rightView->requestCount() > 0 && !page->rightView->hud()->isShowing();
    }));
    EXPECT_TRUE(page->leftView->dataArray.empty());
    EXPECT_TRUE(page->rightView->dataArray.empty());
    // With no category list there is no link to hand to the grid.
    EXPECT_TRUE(page->rightView->url.empty());
    EXPECT_EQ(page->rightView->eachLineNum, 4) << "no answer lays out as four a line";
}

// A goods cell shows its item's picture size and colour, and a reused one only its new item's.
TEST_F(CategoryPageTest, GridCellsFollowTheirItem) {
    show();
    ASSERT_TRUE(gridShows(2));
    auto& grid = *page->rightView;
    // The items are set directly, without the server: one with a size and a colour, one with an
    // empty colour and no size.
    grid.dataArray = {fnd::Value::parse(R"({"txt":"x","color":"FF0000","width":30,"height":40})"),
                      fnd::Value::parse(R"({"txt":"y","color":""})")};
    grid.eachLineNum = 5;
    grid.reloadData();
    // Five a line on a 375-point screen gives w = 274 / 5 = 54.8, so the picture's centre is at
    // (27.4, 17.4) and the plain picture below is 29.8 square.
    const double w = (ui::Screen::mainScreen().bounds().width() - 101) / 5;
    auto sized =
        std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(grid.cellForItemAtIndexPath(grid, {0, 0}));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->goodImageView->frame().size, (ui::Size{30, 40}));
    EXPECT_DOUBLE_EQ(sized->goodImageView->frame().midX(), w / 2);
    EXPECT_DOUBLE_EQ(sized->goodImageView->frame().midY(), (w - 20) / 2);
    EXPECT_EQ(sized->goodNameLabel->textColor(), ui::Color::redColor());
    // The same cell given the other item: the cell's own picture frame and a clear name.
    grid.dataArray = {grid.dataArray[1]};
    grid.reloadData();
    auto plain =
        std::dynamic_pointer_cast<BHCategoryRightCollectionCell>(grid.cellForItemAtIndexPath(grid, {0, 0}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->goodImageView->frame().size, (ui::Size{w - 25, w - 25}));
    // An empty colour gives a clear name; red here would be left over from the first item.
    EXPECT_EQ(plain->goodNameLabel->textColor(), ui::Color::clear());
}

} // namespace
} // namespace portico
