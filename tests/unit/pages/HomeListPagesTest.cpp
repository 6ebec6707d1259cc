/*
 * Runs the home page and the paged list page against a loopback HTTP server, covering how answers
 * become rows, how stored copies are used and how paging goes on after failures. A test shows a
 * page with its parameter, waits until rows, request counts or the loading indicator reach the
 * expected state, and then compares the rows. Both pages keep a copy of an answer on a worker, so
 * tests that rely on a copy wait for it before they go offline. Hits are counted on the server's
 * threads and read by the test.
 */
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"

#include "core/helpers/DictionaryHelpers.h"
#include "helpers/PorticoTest.h"
#include "pages/NativePageRoutes.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace portico {
namespace {

using net::NetworkStatus;

// The customer's server: a home answer per "id", list pages by "p" (page 3 fails, page 4 is empty).
class HomeListPagesTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        server.server().Get("/home", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the branch, so failing answers count as hits too.
            ++homeHits;
            const std::string id = req.get_param_value("id");
            // The failing answer still has a well-formed JSON body, only without "all_data", so a
            // page that looked at the body alone could take it for an answer.
            if (id == "broken") {
                res.status = 500;
                res.set_content(R"({"code":500})", "text/html");
                return;
            }
            // One banner and a list of two goods. The banner becomes one row and each goods entry
            // a row of its own, three rows in all.
            res.set_content(R"({"all_data":[{"type":"banner","height":150,"list":[{"imgurl":"","link":"L-)" +
                                id + R"("}]},{"type":"piclist","list":[{"link":"g1"},{"link":"g2"}]}]})",
                            "text/html");
        });
        server.server().Get("/list", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string p = req.get_param_value("p");
            {
                std::lock_guard lock(mutex);
                listPages.push_back(p);
            }
            if (p == "3") {
                res.status = 500;
                return;
            }
            // Links carry the page number, so page 2 gives "a2" and "b2" and the order of inserted
            // pages can be read off the rows.
            const std::string list =
                p == "4" ? "[]" : R"([{"link":"a)" + p + R"("},{"link":"b)" + p + R"("}])";
            // Here "all_data" is a single object, while the home answer has an array of such
            // modules.
            res.set_content(R"({"all_data":{"type":"twotext","list":)" + list + "}}", "text/html");
        });
        ASSERT_TRUE(server.start());
        // The page's parameter takes the place of "*": show<MainViewController>("7") asks for
        // /home?id=7.
        testing::installSettings({{"nativeMainApiUrl", server.url("/home?id=*")},
                                  {"nativeListApiUrl", server.url("/list?x=1")},
                                  {"nativeListApiParam", "p"},
                                  {"isNativeMainNav", "1"},
                                  {"isNativeListNav", "1"}});
    }
    // The page is detached from the window and the server stopped before the members used by the
    // handlers are destroyed.
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        server.stop();
        PorticoTest::TearDown();
    }
    // The parameter is set before the page goes into a window, because the address is built from
    // it. The fixture keeps only the window, so a second call replaces the first one's window
    // while the caller still holds the first page.
    template <class Page> std::shared_ptr<Page> show(const std::string& param) {
        auto page = std::make_shared<Page>();
        page->setParam(param);
        auto navigation = ui::NavigationController::create(page);
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutTree();
        return page;
    }
    // Ten seconds is the limit for a condition that fails. After it, queued work runs and the
    // window is laid out, so that later checks see finished frames.
    bool settle(const std::function<bool()>& done) {
        const bool ok = scheduler->runUntil(done, std::chrono::seconds(10));
        scheduler->runPending();
        if (window) window->layoutTree();
        return ok;
    }
    std::vector<std::string> kinds(const std::vector<PageRow>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.type);
        return out;
    }
    std::vector<std::string> links(const ListViewController& list) {
        std::vector<std::string> out;
        for (const auto& r : list.dataArray)
            out.push_back(dynamic_cast<const TwoTextModel&>(*r.model).link);
        return out;
    }

    fnd::testing::ScopedVirtualScheduler scheduler{false};
    net::testing::ScopedFakeReachability reachability{NetworkStatus::ReachableViaWiFi};
    support::LoopbackServer server;
    std::shared_ptr<ui::Window> window;
    // Atomic because the wait conditions read it without taking the mutex.
    std::atomic<int> homeHits{0};
    std::mutex mutex;
    std::vector<std::string> listPages;
};

TEST_F(HomeListPagesTest, HomeShowsItsAnswerAndKeepsACopyPerAddress) {
    auto home = show<MainViewController>("7");
    ASSERT_TRUE(settle([&] { return !home->dataArray.empty(); }));
    EXPECT_EQ(kinds(home->dataArray),
              (std::vector<std::string>{"PageScrollModel", "GoodsViewModel", "GoodsViewModel"}));
    EXPECT_EQ(home->collectionView->numberOfSections(), 3);
    EXPECT_TRUE(settle([&] { return home->copy().load().has_value(); })); // written on a worker
    // Another address has no copy of its own yet: offline it shows nothing rather than page 7.
    reachability->setStatus(NetworkStatus::NotReachable);
    auto other = show<MainViewController>("8");
    // The new page has no rows from the beginning, so the wait needs proof that a request was made
    // and has ended; otherwise the check for emptiness would pass too early.
    ASSERT_TRUE(settle([&] { return other->requestCount() > 0 && !other->hudImage()->isShowing(); }));
    EXPECT_TRUE(other->dataArray.empty());
}

TEST_F(HomeListPagesTest, OfflineTheCopyIsShownAndAnErrorBodyLeavesIt) {
    auto home = show<MainViewController>("broken");
    // Reachability stays on WiFi in this test; it is the server's 500 answer that leaves the page
    // without data of its own.
    ASSERT_TRUE(settle([&] { return homeHits > 0 && !home->hudImage()->isShowing(); }));
    EXPECT_TRUE(home->dataArray.empty()); // no copy yet, nothing to show
    // Puts a copy in place under the file name the page itself uses, as if an earlier visit had
    // stored it. Its four pictures make one row, unlike goods, which take a row each.
    writeDic(fnd::Value::parse(R"({"all_data":[{"type":"img4","list":[{},{},{},{}]}]})"),
             home->copy().fileName());
    home->reload();
    ASSERT_TRUE(settle([&] { return !home->dataArray.empty(); }));
    EXPECT_EQ(kinds(home->dataArray), std::vector<std::string>{"FourMapModel"});
    EXPECT_TRUE(home->copy().load()); // the 500 answer did not replace it
}

TEST_F(HomeListPagesTest, AnAnswerOvertakenByAReloadIsDropped) {
    auto home = show<MainViewController>("7");
    // Showing the page sends the first request and each reload another, so three are under way and
    // only the last may fill the page.
    home->reload(); // the first request is now stale
    home->reload();
    // Waiting for three hits makes sure that the stale requests reached the server as well and
    // could have been answered.
    ASSERT_TRUE(settle([&] { return homeHits >= 3 && !home->dataArray.empty(); }));
    scheduler->runUntil([] { return false; }, std::chrono::milliseconds(300)); // room for a late answer
    // Had all three answers been added, there would be nine rows.
    EXPECT_EQ(home->dataArray.size(), 3u);                                     // one answer's rows, not three
}

TEST_F(HomeListPagesTest, ListPagesAreInsertedAndTheFooterFollowsThem) {
    auto list = show<ListViewController>("");
    EXPECT_EQ(list->pageAddress(1), server.url("/list?x=1") + "&p=1");
    ASSERT_TRUE(settle([&] { return list->dataArray.size() == 2; }));
    // The cell is kept to compare its identity after page 2: a full reload could hand out another
    // cell for the same place.
    auto first = list->collectionView->cellForItemAtIndexPath({0, 0});
    list->footer()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return list->dataArray.size() == 4; }));
    EXPECT_EQ(links(*list), (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    EXPECT_EQ(list->collectionView->cellForItemAtIndexPath({0, 0}), first); // inserted, not reloaded
    EXPECT_EQ(list->footer()->state(), ui::RefreshState::Idle);

    // Page 3 fails: nothing is added, and the next pull asks for page 3 again.
    list->footer()->beginRefreshing();
    // The footer returns to Idle and not to NoMoreData, and the page number stays at 2, because a
    // failure does not mean the end of the list.
    ASSERT_TRUE(settle([&] { return list->page == 2 && list->footer()->state() == ui::RefreshState::Idle; }));
    EXPECT_EQ(list->dataArray.size(), 4u);

    // An empty page: "没有更多", and the footer stays quiet until a refresh.
    list->page = 3;
    list->footer()->beginRefreshing();
    ASSERT_TRUE(settle([&] { return list->footer()->state() == ui::RefreshState::NoMoreData; }));
    EXPECT_EQ(list->footer()->stateLabel()->text(), ListViewController::kNoMoreText);
    list->reload();
    // The rows go as soon as reload() is called, before any answer. The collection view must
    // report the same count as `dataArray`, or its next insertion would start from a wrong number.
    EXPECT_TRUE(list->dataArray.empty());
    EXPECT_EQ(list->collectionView->numberOfItemsInSection(0), 0);
    // The first page's answer also takes the footer out of NoMoreData, so pulling works again.
    ASSERT_TRUE(settle([&] { return list->dataArray.size() == 2; }));
    EXPECT_EQ(list->footer()->state(), ui::RefreshState::Idle);
    EXPECT_EQ(list->footer()->stateLabel()->text(), ListViewController::kIdleText);
}

TEST_F(HomeListPagesTest, ListOfflineShowsItsFirstPageCopy) {
    auto list = show<ListViewController>("");
    ASSERT_TRUE(settle([&] { return list->dataArray.size() == 2; }));
    ASSERT_TRUE(settle([&] { return list->copy().load().has_value(); })); // written on a worker
    reachability->setStatus(NetworkStatus::NotReachable);
    list->reload();
    // Since reload() empties the rows first, two rows here were filled in anew, and offline they
    // can only come from the copy.
    ASSERT_TRUE(settle([&] { return list->dataArray.size() == 2 && !list->hudImage()->isShowing(); }));
    EXPECT_EQ(links(*list), (std::vector<std::string>{"a1", "b1"}));
}

} // namespace
} // namespace portico
