/*
 * Drives a web page screen, built from settings and placed in a window, on a fake engine instead
 * of a browser. Settings are installed first, then the screen is made, laid out and its queued
 * work run, so a test starts from a settled screen. From there it sends engine events, messages or
 * notifications, runs the virtual scheduler where work is queued, and reads the recorded loads,
 * scripts, alerts and frames.
 */
#include "web/ViewController.h"
#include "helpers/TempFolder.h"

#include "app/SliderViewController.h"
#include "core/MakerService.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/WebsiteDataStore.h"
#include "platform/webview/testing/FakeEngine.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "web/QRCodeResultController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace portico {
namespace {

using fnd::Value;
using webview::testing::FakeEngine;

// Gives a test a temporary bundle and home folder, a memory keychain and a virtual clock. SetUp
// and TearDown may also be called inside a test to start another round with a new folder and
// keychain.
class WebScreenTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // Made here and not together with the fixture, so that a repeated SetUp begins with a new
        // keychain; emplace first destroys one that is still there.
        keychain.emplace();
        dir = portico::testing::makeTempFolder("screen");
        std::filesystem::create_directories(dir + "/bundle/LoadFail");
        ASSERT_TRUE(fnd::writeFileAtomically(dir + "/bundle/LoadFail/index.html", "<p>fail</p>").ok());
        fnd::Bundle::setMain(dir + "/bundle");
        fnd::Paths::setHome(dir + "/home");
    }
    void TearDown() override {
        // Drops the window, and with it its hold on the screen, while the keychain and the folder
        // still exist; the base class goes last, in reverse order of SetUp.
        window.reset();
        keychain.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }

    // The given settings are laid over a default MainUrl, so a caller may replace that too.
    // Another call replaces the window, so later hit tests reach the newest screen.
    std::shared_ptr<ViewController> make(Value settings, const std::string& url = "https://shop.example.com/",
                                         const std::string& title = {}) {
        Value base = {{"MainUrl", "https://shop.example.com/"}};
        base.update(settings);
        portico::testing::installSettings(base);
        auto screen = ViewController::makeFromSettings(url);
        screen->setTitle(title);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutTree();
        scheduler->runPending();
        return screen;
    }
    static FakeEngine& engine(const std::shared_ptr<webview::WebView>& web) { return *FakeEngine::of(*web); }

    // Declared first, so it is destroyed after the fixture's other members and is still there
    // while they are released.
    fnd::testing::ScopedVirtualScheduler scheduler;
    std::optional<fnd::testing::ScopedMemoryKeychain> keychain;
    std::shared_ptr<ui::Window> window;
    std::string dir;
};

TEST_F(WebScreenTest, BarBySettings) {
    struct Case {
        const char* name;
        Value settings;
        double navHight, webViewTop;
        bool lineHidden, titleHidden, canTouch, leftHidden, rightHidden;
    };
    // The page area's y is navHight + webViewTop: 64 - 64 = 0 runs it under a see-through bar, 64
    // + 0 puts it below an opaque one. In the see-through row the title stays hidden although
    // isNavTitle is set, and the function -1 hides the right button although RightBtn is set.
    const Case cases[] = {
        {"see-through bar",
         {{"is_nav_menu", "1"}, {"isNavTitle", "1"}},
         64,
         -64,
         true,
         true,
         false,
         true,
         true},
        {"opaque bar with buttons",
         {{"is_nav_menu", "1"},
          {"NavBarAlpha", "1"},
          {"isNavTitle", "1"},
          {"NavBarLeftBtnFunction", "6"},
          {"NavBarRightBtnFunction", "-1"},
          {"RightBtn", "refresh"}},
         64,
         0,
         false,
         false,
         true,
         false,
         true},
        {"no bar, opaque strip",
         {{"NavBarAlpha", "1"}, {"StatusBarColor", "00ff00"}},
         20,
         0,
         true,
         true,
         true,
         true,
         true},
        {"no bar, clear", Value::object(), 0, 0, true, true, false, true, true},
    };
    for (const auto& c : cases) {
        // gtest has already run SetUp once; this extra round gives each row a fresh folder and
        // keychain, and the TearDown at the end of the loop body closes it.
        SetUp();
        auto screen = make(c.settings, "https://shop.example.com/", "首页");
        EXPECT_DOUBLE_EQ(screen->navHight, c.navHight) << c.name;
        EXPECT_DOUBLE_EQ(screen->webViewTop, c.webViewTop) << c.name;
        EXPECT_EQ(screen->navBarLineView()->isHidden(), c.lineHidden) << c.name;
        EXPECT_EQ(screen->titleLabel()->isHidden(), c.titleHidden) << c.name;
        EXPECT_EQ(screen->navView()->canTouch, c.canTouch) << c.name;
        EXPECT_EQ(screen->leftButton()->isHidden(), c.leftHidden) << c.name;
        EXPECT_EQ(screen->rightBtn()->isHidden(), c.rightHidden) << c.name;
        // The container sits under the bar (or runs under a see-through one).
        EXPECT_DOUBLE_EQ(screen->myWebView()->frame().y(), c.navHight + c.webViewTop) << c.name;
        TearDown();
    }
    // Opens one more round for the last two screens; gtest's own TearDown closes it.
    SetUp();
    auto screen =
        make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"isNavTitle", "1"}}, "https://a.example/", "首页");
    EXPECT_EQ(screen->titleLabel()->text(), "首页");
    auto strip = make({{"NavBarAlpha", "1"}, {"StatusBarColor", "00ff00"}});
    EXPECT_EQ(strip->navView()->backgroundColor(), ui::Color::rgb255(0, 255, 0, 1));
}

TEST_F(WebScreenTest, SeeThroughBarLetsTouchesReachThePageButNotPastItsButtons) {
    auto screen = make({{"is_nav_menu", "1"}, {"NavBarLeftBtnFunction", "7"}});
    // Height 40 lies within the 64-point bar, but the page area starts at 0 here, so the touch
    // falls through to it; at x 20 the left button still takes its own.
    auto hit = window->hitTest({200, 40});
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->isDescendantOf(screen->navView().get()));
    EXPECT_TRUE(hit->isDescendantOf(screen->myWebView().get()));
    auto onButton = window->hitTest({20, 40});
    ASSERT_TRUE(onButton);
    EXPECT_TRUE(onButton->isDescendantOf(screen->leftButton().get()));

    auto opaque = make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
    EXPECT_EQ(window->hitTest({200, 10}), opaque->navView());
}

TEST_F(WebScreenTest, ContentEndsAboveTheCopyrightStripAndTheNotchInset) {
    // The bottom space is worked out while the screen is built, so the notch screen has to be in
    // place first.
    ui::Screen::setMainScreen(std::make_shared<ui::Screen>(ui::Screen::iphonex()));
    struct Case {
        Value settings;
        double bottom;
    };
    // 20 for the strip plus 34 for the notch inset makes 54. The inset counts when iphonexBottom
    // is set: the same notch screen without it keeps 20 or 0.
    const Case cases[] = {
        {{{"is_copyrightBtn", "1"}, {"iphonexBottom", "1"}}, 54},
        {{{"is_copyrightBtn", "1"}}, 20},
        {{{"iphonexBottom", "1"}}, 34},
        {Value::object(), 0},
    };
    for (const auto& c : cases) {
        auto screen = make(c.settings);
        EXPECT_DOUBLE_EQ(screen->webViewBottom, c.bottom) << c.settings.dump();
        const ui::Rect content = screen->myWebView()->frame();
        EXPECT_DOUBLE_EQ(screen->view()->bounds().height() - content.maxY(), c.bottom) << c.settings.dump();
    }
    auto screen =
        make({{"is_copyrightBtn", "1"}, {"WebAppCodeVersion", "3"}, {"copyrightTitle", "版权所有"}});
    ASSERT_TRUE(screen->copyrightBtn());
    EXPECT_EQ(screen->copyrightBtn()->titleForState(ui::kControlStateNormal), "版权所有");
    EXPECT_DOUBLE_EQ(screen->copyrightBtn()->frame().y(), screen->myWebView()->frame().maxY());
}

// The copyright button shows the red-packet offer of "setCopyrightBtn"; a tap opens the offer's page
// and reports the tap with the offer's identifier, and the answer's offer replaces it.
TEST_F(WebScreenTest, TheCopyrightButtonTakesTheRedPacketOffer) {
    // The report goes to a loopback server: it is sent whatever network the machine itself has.
    net::testing::ScopedFakeReachability reachability;
    support::LoopbackServer maker;
    // The handler runs on a server thread and holds its own shares of the list and the lock. The
    // server is declared earlier and so destroyed later than these locals; the shares keep both
    // alive until then.
    auto reports = std::make_shared<std::vector<std::string>>();
    auto lock = std::make_shared<std::mutex>();
    maker.server().Post(
        MakerService::kAppCountPath, [reports, lock](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard guard(*lock);
            reports->push_back(req.get_param_value("type") + " " + req.get_param_value("redpacket_id"));
            res.set_content(
                R"({"code":"200","title":"Next","url":"https://maker.example/hb/2","redpacket_id":"R2"})",
                "application/json");
        });
    ASSERT_TRUE(maker.start());
    MakerService::setServiceHost(maker.url(""));
    auto reported = [&] {
        std::lock_guard guard(*lock);
        return *reports;
    };
    auto screen = make({{"is_copyrightBtn", "1"}});
    // The offer's page is pushed on a navigation controller, so the screen is wrapped in one; make
    // puts it straight into the window.
    auto navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    auto button = screen->copyrightBtn();
    ASSERT_TRUE(button);

    // No offer yet: the tap only says so.
    button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    ASSERT_TRUE(ui::testing::lastAlert());
    EXPECT_EQ(ui::testing::lastAlert()->message(), "红包地址为空");

    // Here urlStr holds the text to show and url the address: the button and the opened page both
    // take urlStr as their title.
    fnd::NotificationCenter::defaultCenter().post(
        "setCopyrightBtn",
        Value{{"urlStr", "Win"}, {"url", "https://maker.example/hb"}, {"redpacketID", "R1"}});
    EXPECT_EQ(button->currentTitle(), "Win");
    button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    auto page = std::dynamic_pointer_cast<QRCodeResultController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->beginUrl, "https://maker.example/hb");
    EXPECT_EQ(page->title(), "Win");
    // The answer crosses a real socket, so its time is unknown: the wait ends once the title
    // changes and gives up after ten seconds.
    ASSERT_TRUE(
        scheduler->runUntil([&] { return button->currentTitle() == "Next"; }, std::chrono::seconds(10)));
    // Exactly one report: the tap without an offer sent none, and this one carries R1, the offer
    // tapped, not the R2 that came back.
    EXPECT_EQ(reported(), std::vector<std::string>{"99 R1"});
    EXPECT_EQ(screen->hongbaoURL, "https://maker.example/hb/2");
    EXPECT_EQ(screen->redpacketID, "R2");
}

TEST_F(WebScreenTest, FirstLoadIsTheEncodedStartAddress) {
    // The host turns into its xn-- form, the path into percent-encoded UTF-8 and the space in the
    // query into %20, while ? and = stay as separators.
    auto screen = make(Value::object(), "http://例子.测试/页面?q=a b");
    const auto& loads = engine(screen->myWebView()->myWebView()).loadedRequests;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].URL, "http://xn--fsqu00a.xn--0zwm56d/%E9%A1%B5%E9%9D%A2?q=a%20b");
    // An address that is already escaped is left alone; encoding it again would turn %20 into
    // %2520.
    EXPECT_EQ(ViewController::encodeStartUrl("https://a.example/x%20y"), "https://a.example/x%20y");

    // Under a tab bar, without loadUrl, nothing loads until the tab is selected.
    auto tab =
        make({{"is_bottom_menu", "1"}, {"Tabbar", Value::array({{{"btn_url", "https://a.example"}}})}});
    EXPECT_TRUE(engine(tab->myWebView()->myWebView()).loadedRequests.empty());
}

TEST_F(WebScreenTest, FailurePageShowsTheErrorAndReloads) {
    auto screen = make(Value::object(), "https://shop.example.com/");
    auto& failure = engine(screen->errorWebView());
    // The failure page loads only when a load fails (it would hold a web process of its own).
    EXPECT_TRUE(failure.loadedRequests.empty());

    screen->webViewDidFailLoad(*screen->myWebView(), {"NSURLErrorDomain", -1009, "offline"});
    ASSERT_EQ(failure.loadedRequests.size(), 1u);
    EXPECT_EQ(failure.loadedRequests[0].URL, "file://" + dir + "/bundle/LoadFail/index.html");
    EXPECT_TRUE(screen->myWebView()->isHidden());
    EXPECT_EQ(screen->firstLoadState, 1);
    // The title is set before the code. These are the last two scripts; what ran earlier is left
    // open, hence the lower bound on the count.
    const auto scripts = failure.evaluatedScripts();
    ASSERT_GE(scripts.size(), 2u);
    EXPECT_EQ(scripts[scripts.size() - 2], "setErrorTitle(\"网络已断开\")");
    EXPECT_EQ(scripts.back(), "setErrorCode(\"错误码：-1009\")");

    // The failure page's reload message loads the start page again; other messages do nothing.
    const std::string failPage = failure.loadedRequests[0].URL;
    // The fake view has to stand at the failure page's address, since a reload message sent while
    // it shows another page is refused.
    failure.startLoad(failPage);
    auto& page = engine(screen->myWebView()->myWebView());
    const auto before = page.loadedRequests.size();
    // Both posts return true though nothing reloads, so the return value does not tell whether a
    // message was acted on. The second is a bare string: the name has to sit under methodName in
    // an object.
    EXPECT_TRUE(failure.postMessage("local_tevlan_obj", Value{{"methodName", "other"}}, "null", true, true,
                                    failPage));
    EXPECT_TRUE(failure.postMessage("local_tevlan_obj", Value("localReload"), "null", true, true, failPage));
    EXPECT_EQ(page.loadedRequests.size(), before);
    failure.postMessage("local_tevlan_obj", Value{{"methodName", "localReload"}}, "null", true, true,
                        failPage);
    ASSERT_EQ(page.loadedRequests.size(), before + 1);
    EXPECT_EQ(page.loadedRequests.back().URL, "https://shop.example.com/");
}

// A page that fails after others have loaded: the reload asks for that page again, not the home page
// or the page shown before it.
TEST_F(WebScreenTest, TheFailurePagesReloadLoadsThePageThatFailed) {
    auto screen = make(Value::object(), "https://shop.example.com/");
    auto& page = engine(screen->myWebView()->myWebView());
    auto& failure = engine(screen->errorWebView());
    const Value reload = {{"methodName", "localReload"}};
    for (const auto& history :
         {std::vector<std::string>{}, std::vector<std::string>{"https://shop.example.com/"}}) {
        SCOPED_TRACE(history.size());
        page.setHistory(history, history.empty() ? "https://shop.example.com/" : "https://shop.example.com/a",
                        {});
        // The load fails before the new page has replaced the current one, so the history still
        // ends at the old page. The reload has to repeat the address asked for, query included.
        page.startLoad("https://shop.example.com/next?id=7");
        page.failProvisionalLoad({"NSURLErrorDomain", -1004, "refused"});
        ASSERT_TRUE(screen->myWebView()->isHidden());
        const std::string failPage = failure.loadedRequests.at(0).URL;
        failure.startLoad(failPage);
        const auto before = page.loadedRequests.size();
        failure.postMessage("local_tevlan_obj", reload, "null", true, true, failPage);
        ASSERT_EQ(page.loadedRequests.size(), before + 1);
        EXPECT_EQ(page.loadedRequests.back().URL, "https://shop.example.com/next?id=7");
    }
}

TEST_F(WebScreenTest, TheFailurePageReloadsOnlyForTheApplicationsOwnPage) {
    auto screen = make(Value::object(), "https://shop.example.com/");
    auto& failure = engine(screen->errorWebView());
    screen->webViewDidFailLoad(*screen->myWebView(), {"NSURLErrorDomain", -1004, "refused"});
    const std::string failPage = failure.loadedRequests.at(0).URL;
    // A file in the same temporary folder but outside the bundle. Its origin is null, just like
    // the failure page's, so the sender's own address has to tell them apart.
    const std::string elsewhere = "file://" + dir + "/home/page.html";
    auto& page = engine(screen->myWebView()->myWebView());
    struct Case {
        std::string top;
        const char* origin;
        std::string href;
    };
    const std::vector<Case> refused = {
        {"https://evil.example/", "https://evil.example", ""}, // the view went elsewhere
        {failPage, "https://evil.example", ""},                // a foreign frame in the page
        {failPage, "null", elsewhere},                         // a file that is not the app's
        {failPage, "null", ""},                                // an opaque frame (sandbox, data:)
        {elsewhere, "null", elsewhere},
    };
    const Value reload = {{"methodName", "localReload"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.top + " " + c.origin + " " + c.href);
        failure.startLoad(c.top);
        const auto before = page.loadedRequests.size();
        failure.postMessage("local_tevlan_obj", reload, c.origin, c.href.empty() || c.top == c.href, true,
                            c.href);
        EXPECT_EQ(page.loadedRequests.size(), before);
    }
    // The same message from the real page still reloads, which shows that the refusals above come
    // from the sender and not from the message.
    failure.startLoad(failPage);
    const auto before = page.loadedRequests.size();
    failure.postMessage("local_tevlan_obj", reload, "null", true, true, failPage);
    EXPECT_EQ(page.loadedRequests.size(), before + 1);
}

TEST_F(WebScreenTest, ReachabilityIsWatchedOnlyAfterCode999) {
    net::testing::ScopedFakeReachability reachability;
    auto screen = make(Value::object(), "https://shop.example.com/");
    reachability->setStatus(net::NetworkStatus::NotReachable);
    scheduler->runPending();
    EXPECT_TRUE(ui::testing::presentedAlerts().empty());

    // The code arrives as text in a notification and switches isObserver on; the same lost network
    // now raises the alert.
    fnd::NotificationCenter::defaultCenter().post("functionPWKWebview", Value("999"));
    EXPECT_TRUE(screen->isObserver);
    reachability->setStatus(net::NetworkStatus::NotReachable);
    scheduler->runPending();
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "网络连接异常");
    EXPECT_EQ(alert->message(), "无法连接到网络，是否前去设置？");

    // The network comes back after a failed first load: the start page loads again, once.
    screen->firstLoadState = 1;
    auto& page = engine(screen->myWebView()->myWebView());
    const auto before = page.loadedRequests.size();
    // The value 1 in firstLoadState is what a failed load leaves behind. The network is reported
    // twice, yet the start page is asked for once: before + 1, not + 2.
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    scheduler->runPending();
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    scheduler->runPending();
    ASSERT_EQ(page.loadedRequests.size(), before + 1);
    EXPECT_EQ(page.loadedRequests.back().URL, "https://shop.example.com/");
}

TEST_F(WebScreenTest, StatusBarHiddenByAPageRelaysTheBar) {
    auto screen = make({{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}});
    // Hiding the status bar takes its 20 points off the bar, 64 - 20 = 44, and moves the left
    // button's top from 20 to 0. The flag travels in the user info; the object is empty.
    fnd::NotificationCenter::defaultCenter().post("StatusBarHidden", Value(), {{"barHidden", true}});
    EXPECT_DOUBLE_EQ(screen->navHight, 44);
    EXPECT_DOUBLE_EQ(screen->leftBtnTop, 0);
    fnd::NotificationCenter::defaultCenter().post("StatusBarHidden", Value(), {{"barHidden", false}});
    EXPECT_DOUBLE_EQ(screen->navHight, 64);
    EXPECT_DOUBLE_EQ(screen->leftBtnTop, 20);
}

TEST_F(WebScreenTest, CookiesAreNeitherArchivedNorRestored) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Plants an archive under the old key before the screen exists; making the screen has to
    // remove it without putting cookies into the store.
    defaults.setObject(ViewController::kLegacyCookieKey, "archived session");
    auto store = webview::WebsiteDataStore::defaultDataStore();
    // A signed-out user: the session cookie is gone from the engine's store.
    auto screen = make(Value::object());
    EXPECT_TRUE(defaults.objectForKey(ViewController::kLegacyCookieKey).is_null());
    // Stays unset until the callback runs, so no answer at all is told apart from an answer with
    // no cookies.
    std::optional<std::vector<webview::HTTPCookie>> cookies;
    store->httpCookieStore().getAllCookies(
        [&](std::vector<webview::HTTPCookie> all) { cookies = std::move(all); });
    scheduler->runPending();
    ASSERT_TRUE(cookies);
    EXPECT_TRUE(cookies->empty());

    // A finished load moves firstLoadState to 2 and must not write the archive again.
    screen->webViewDidFinishLoad(*screen->myWebView());
    EXPECT_EQ(screen->firstLoadState, 2);
    EXPECT_TRUE(defaults.objectForKey(ViewController::kLegacyCookieKey).is_null());
}

} // namespace
} // namespace portico
