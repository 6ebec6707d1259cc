/*
 * Runs the member page against a loopback HTTP server whose member and logout answers each test
 * sets beforehand. An answer decides whether somebody is signed in, which updates the shared user
 * state, the header and the entries laid out below it; signing out successfully makes the page ask
 * again. Tests set the answer, show or reload the page, and wait for the hit count and the loading
 * indicator before checking. The last test leaves page and server aside and feeds records straight
 * to cells to check reuse.
 */
#include "pages/PersonViewController.h"

#include "core/UserManager.h"
#include "core/helpers/DictionaryHelpers.h"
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
#include <mutex>

namespace portico {
namespace {

using net::NetworkStatus;

// Five member entries, each with a link and a picture on each side.
constexpr const char* kFiveEntries =
    R"([{"title":"订单","link":"L0","imgleft":"l.png","imgleftwidth":20,"imgleftheight":30},
        {"title":"收藏","link":"L1"},{"title":"地址","link":"L2"},{"title":"优惠","link":"L3"},
        {"title":"设置","link":"L4"}])";

// The customer's server: the member answer the test sets, and the logout address answering the code
// the test sets.
class MemberPageTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // The answer is read when the request arrives, so a test has to set it before it shows or
        // reloads the page. "complex" is noted because the page sends its nativeMemberViewType
        // setting under that name.
        server.server().Get("/member", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++memberHits;
            lastComplex = req.get_param_value("complex");
            res.set_content(answer, "text/html");
        });
        server.server().Get("/logout", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++logoutHits;
            res.set_content(logoutAnswer, "text/html");
        });
        ASSERT_TRUE(server.start());
        // Kept as a member so that a test can change one key and install the whole set again.
        settings = {{"nativeMemberApiUrl", server.url("/member?u=1")},
                    {"nativeMemberViewType", "1"},
                    {"nativeUserLoginUrl", server.url("/login.html")},
                    {"nativeUserQuitUrl", server.url("/logout")},
                    {"isNativeMemberNav", "1"}};
        testing::installSettings(settings);
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        server.stop();
        PorticoTest::TearDown();
    }
    // The text is pasted in as it is and so must itself be valid JSON.
    void setAnswer(const std::string& allData) {
        std::lock_guard lock(mutex);
        answer = R"({"code":200,"all_data":)" + allData + "}";
    }
    // `num` goes in without quotes, so a caller can pass a number such as 3 or, with quotes of its
    // own, a string such as "-2". `type` is always sent as a string.
    static std::string signedIn(const std::string& type, const std::string& num, const std::string& list) {
        return R"({"islogin":true,"type":")" + type + R"(","num":)" + num +
               R"(,"img":"","name":"小明","bg_color":"#000000","list":)" + list + "}";
    }
    // Each call builds a new page, navigation and window in place of the old ones, so one test can
    // show several pages in turn.
    std::shared_ptr<PersonViewController> show() {
        page = std::make_shared<PersonViewController>();
        navigation = ui::NavigationController::create(page);
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutTree();
        return page;
    }
    bool settle(const std::function<bool()>& done) {
        const bool ok = scheduler->runUntil(done, std::chrono::seconds(10));
        scheduler->runPending();
        if (window) window->layoutTree();
        return ok;
    }
    // The page has asked `hits` times and applied the last answer.
    bool answered(int hits) {
        // The hit is counted before the answer leaves the server, so the hidden indicator is
        // needed to know that the page has dealt with it. `hits` is the total since the test
        // began, not the number since the last call.
        return settle([&] { return memberHits >= hits && !page->hudImage()->isShowing(); });
    }
    // Item 0 is the header; the entries start at item 1.
    ui::Rect frameOf(long item) { return page->collectionView->frameForItemAtIndexPath({0, item}); }

    fnd::testing::ScopedVirtualScheduler scheduler{false};
    net::testing::ScopedFakeReachability reachability{NetworkStatus::ReachableViaWiFi};
    support::LoopbackServer server;
    fnd::Value settings;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<PersonViewController> page;
    std::mutex mutex;
    // Both counters are atomic because wait conditions read them without the mutex.
    std::atomic<int> memberHits{0};
    std::atomic<int> logoutHits{0};
    std::string lastComplex;
    std::string answer = "{}";
    std::string logoutAnswer = "{}";
};

TEST_F(MemberPageTest, SignedOutShowsTheHeaderAloneAndOpensTheLoginAddress) {
    // The answer carries a colour, a column count and an entry on purpose: the checks below show
    // that none of them is taken over while signed out.
    setAnswer(R"({"islogin":false,"type":"1","num":3,"bg_color":"#000000","list":[{"title":"x"}]})");
    show();
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(lastComplex, "1");
    ASSERT_EQ(page->dataArray.size(), 1u);
    EXPECT_EQ(page->dataArray[0].type, PersonViewController::kTopKind);
    // This is the page's own colour, not the "#000000" of the answer.
    EXPECT_EQ(dynamic_cast<const PersonTopModel&>(*page->dataArray[0].model).bg_color, "#58c5c7");
    EXPECT_FALSE(UserManager::shareInstance().isLogin);
    EXPECT_EQ(page->num, 4) << "a signed-out answer leaves the columns";
    // The login address is pushed by itself.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);

    // The header shows the login button, not the avatar.
    auto top = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
        page->cellForItemAtIndexPath(*page->collectionView, {0, 0}));
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->loginBtn->isHidden());
    EXPECT_TRUE(top->headImgView->isHidden());
    EXPECT_FALSE(top->quitBtn) << "only the centred layout has a logout button";
}

// Signed in: the entries as a grid of `num` columns (below 1: 4) or as full-width rows.
TEST_F(MemberPageTest, SignedInEntriesLayOutAsGridOrRows) {
    const double S = ui::Screen::mainScreen().bounds().width();
    const double H = AutoScale::current().H(1);
    // Expected size and entries per line for each pair of type and num. With S = 375 and H = 1,
    // type "1" with three columns gives cells of 125 × 155, while type "2" ignores num and gives
    // rows of 375 × 50.
    struct Case {
        std::string type, num;
        double width, height;
        int perLine;
    } cases[] = {
        {"1", "3", S / 3, S / 3 + 30 * H, 3},
        {"1", "0", S / 4, S / 4 + 30 * H, 4},
        {"1", "\"-2\"", S / 4, S / 4 + 30 * H, 4},
        {"2", "3", S, 50 * H, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + c.type + " num " + c.num);
        setAnswer(signedIn(c.type, c.num, kFiveEntries));
        // Hits add up over the cases, so the total before showing is noted and one more is
        // awaited.
        const int hits = memberHits;
        show();
        ASSERT_TRUE(answered(hits + 1));
        // The header and the five entries.
        ASSERT_EQ(page->dataArray.size(), 6u);
        EXPECT_TRUE(UserManager::shareInstance().isLogin);
        EXPECT_EQ(UserManager::shareInstance().name, "小明");
        EXPECT_EQ(frameOf(0).size, (ui::Size{S, 180 * H}));
        for (long i = 1; i <= 5; ++i) {
            EXPECT_NEAR(frameOf(i).width(), c.width, 0.01);
            EXPECT_NEAR(frameOf(i).height(), c.height, 0.01);
            // Entries fill a line, then the next.
            const long line = (i - 1) / c.perLine;
            EXPECT_NEAR(frameOf(i).minY(), 180 * H + static_cast<double>(line) * c.height, 0.01)
                << "entry " << i;
        }
        // A tap on an entry opens its link (a pushed web page here); the header opens nothing.
        page->didSelectItemAtIndexPath(*page->collectionView, {0, 0});
        // One controller also shows that a signed-in answer does not push the login page.
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        page->didSelectItemAtIndexPath(*page->collectionView, {0, 2});
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
    }
}

TEST_F(MemberPageTest, LogoutReloadsOnlyOnCode200) {
    // View type "0" gives the header its centred layout, which is the one with a logout button.
    // The settings must be installed before the page is shown.
    settings["nativeMemberViewType"] = "0";
    testing::installSettings(settings);
    setAnswer(signedIn("2", "4", "[]"));
    show();
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(lastComplex, "0");
    auto top = std::dynamic_pointer_cast<PersonTopCollectionViewCell>(
        page->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(top && top->quitBtn);
    EXPECT_FALSE(top->quitBtn->isHidden());
    // The code counts as success as a number or as text. Another code, or an answer that is not
    // JSON, must leave the page as it is.
    for (const auto& [code, reloads] : {std::pair{R"({"code":200})", true},
                                        {R"({"code":"200"})", true},
                                        {R"({"code":"201"})", false},
                                        {"not json", false}}) {
        SCOPED_TRACE(code);
        {
            std::lock_guard lock(mutex);
            logoutAnswer = code;
        }
        // Taken before the tap, since the counters keep the hits of earlier rounds.
        const int hits = memberHits, logouts = logoutHits;
        const auto asked = page->requestCount();
        page->quitAction(*top->quitBtn);
        // This only proves that the logout request reached the server; its answer may still be on
        // the way, so both branches go on waiting.
        ASSERT_TRUE(settle([&] { return logoutHits > logouts; }));
        if (reloads) {
            EXPECT_TRUE(answered(hits + 1));
        } else {
            scheduler->runUntil([] { return false; }, std::chrono::milliseconds(300)); // room for the answer
            // The page's own count is compared, which would show a reload even if its request had
            // not reached the server yet.
            EXPECT_EQ(page->requestCount(), asked);
        }
    }
}

TEST_F(MemberPageTest, OfflineTheCopyIsShownAndAnAnswerWithoutDataLeavesIt) {
    setAnswer(signedIn("1", "4", kFiveEntries));
    show();
    ASSERT_TRUE(answered(1));
    // The copy is written asynchronously; going on without it would leave nothing for the later
    // checks to find.
    ASSERT_TRUE(settle([] { return PersonViewController::copy().load().has_value(); }));
    // A good answer without "all_data": nobody signed in, no entries, the copy stays.
    {
        std::lock_guard lock(mutex);
        // The code 500 stands only in the body: the HTTP status is still a success, so the missing
        // "all_data" is what the page has to notice.
        answer = R"({"code":500,"msg":"error"})";
    }
    page->reload();
    ASSERT_TRUE(answered(2));
    // Not even the header remains, unlike a signed-out answer, which keeps it.
    EXPECT_TRUE(page->dataArray.empty());
    EXPECT_FALSE(UserManager::shareInstance().isLogin);
    auto kept = PersonViewController::copy().load();
    ASSERT_TRUE(kept);
    // "name" is found at the top level, so the copy holds the content of "all_data" without its
    // wrapper.
    EXPECT_EQ(fnd::textOf(*kept, "name"), "小明");
    // Offline the copy shows, as signed in.
    navigation->popToRootViewController(ui::Animated::No);
    reachability->setStatus(NetworkStatus::NotReachable);
    page->reload();
    // The header and five entries again, now from the stored answer.
    ASSERT_TRUE(settle([&] { return page->dataArray.size() == 6; }));
    EXPECT_TRUE(UserManager::shareInstance().isLogin);
}

// Cells reused for another record show only that record.
TEST_F(MemberPageTest, ReusedCellsShowOnlyTheirNewRecord) {
    const AutoScale s = AutoScale::current();
    // A row with a left picture moves its title; the next record without one puts it back and shows
    // no picture on either side.
    auto cell = std::make_shared<PersonTypeTwoCollectionViewCell>();
    auto& row = *cell;
    PersonViewModel withLeft;
    withLeft.title = "订单";
    withLeft.imgleft = "l.png";
    withLeft.imgleftwidth = 20;
    withLeft.imgleftheight = 30;
    row.setModel(std::make_shared<const PersonViewModel>(withLeft));
    // The title moves right by the picture's width: with both factors at 1 it starts at 10 + 20 =
    // 30, and without a picture it goes back to 10.
    EXPECT_DOUBLE_EQ(row.tiLabel->frame().minX(), s.W(10) + s.W(20));
    EXPECT_DOUBLE_EQ(row.leftImgView->frame().height(), 30);
    // The picture is centred on the middle of a row 50 high, the height such rows have on the
    // page.
    EXPECT_DOUBLE_EQ(row.leftImgView->frame().midY(), s.H(25));
    PersonViewModel plain;
    plain.title = "收藏";
    row.setModel(std::make_shared<const PersonViewModel>(plain));
    EXPECT_DOUBLE_EQ(row.tiLabel->frame().minX(), s.W(10));
    EXPECT_FALSE(row.leftImgView->image());
    EXPECT_FALSE(row.rightImgView->image());

    // The icon row: six icons, four to the width; a badge "12" shows, "0" and none do not.
    auto icons = PersonTopCollectionView::create({0, 0, 375, 100});
    std::vector<PersonBtnsModel> items(6);
    items[0].badge = "12";
    items[1].badge = "0";
    icons->setDataArray(items);
    icons->layoutIfNeeded();
    icons->collectionView->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(icons->collectionView->frameForItemAtIndexPath({0, 1}).width(), 93.75);
    EXPECT_DOUBLE_EQ(icons->collectionView->frameForItemAtIndexPath({0, 5}).minX(), 5 * 93.75);
    auto iconCell = std::make_shared<PersonTopBtnsCollectionViewCell>();
    auto& icon = *iconCell;
    icon.setFrame({0, 0, 93.75, 100});
    // The order matters: the badge must vanish after the "12" both for "0" and for a record
    // without one, and come back when the first record returns.
    for (const auto& [item, shown] : {std::pair{0, true}, {1, false}, {2, false}, {0, true}, {2, false}}) {
        icon.setModel(items[static_cast<std::size_t>(item)]);
        EXPECT_EQ(!icon.badgeLabel->isHidden(), shown) << "item " << item;
    }
    // The last record set had no badge, so this shows that hiding the label leaves its earlier
    // text in place.
    EXPECT_EQ(icon.badgeLabel->text(), "12");
}

} // namespace
} // namespace portico
