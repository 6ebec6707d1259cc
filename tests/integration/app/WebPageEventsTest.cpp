// What a user meets while browsing the demo site in the real application, against WebKitGTK under
// Xvfb and a loopback server: the page's title in the bar, where links go (a tab, the desktop opener,
// nowhere), the drop-down list of the bar, the failure page and its reload, the progress bar,
// customer scripts that post the old way, the secondary page with a foreign address, the site's own
// style sheet and saving a picture from the long-press menu.
#include "DemoAppTest.h"
#include "app/SliderViewController.h"
#include "core/GetCSSManager.h"
#include "core/KeyChainStore.h"
#include "core/NotificationNames.h"
#include "helpers/gtk/FakePointer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/TableView.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/GXViewController.h"
#include "support/MainLoop.h"
#include "web/PWKWebView.h"
#include "web/QRCodeResultController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace portico {
namespace {

using namespace std::chrono_literals;

class WebPageEventsTest : public portico::testing::DemoAppTest {
protected:
    static void follow(webview::WebView& web, const std::string& address) {
        evaluate(web, "(() => { const a = document.createElement('a'); a.href = '" + address +
                          "'; document.body.appendChild(a); a.click(); return 1; })()");
    }
    // Counts the GET requests of a path.
    std::shared_ptr<std::atomic<int>> countRequests(const std::string& path) {
        auto count = std::make_shared<std::atomic<int>>(0);
        m_server.server().Get(path, [count](const httplib::Request&, httplib::Response& res) {
            ++*count;
            res.set_content("", "text/plain");
        });
        return count;
    }
};

// On the tab's own first page the bar shows the tab's title; once the user has gone on, the page's.
TEST_F(WebPageEventsTest, ThePagesTitleShowsInTheBarOnceTheUserHasGoneOn) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto barTitle = [&] {
        return screen->titleLabel() ? screen->titleLabel()->text() : std::string("(none)");
    };
    EXPECT_EQ(barTitle(), "首页");
    auto web = screen->myWebView()->myWebView();
    follow(*web, m_server.url("/second.html"));
    ASSERT_TRUE(support::spinUntil([&] { return barTitle() == "第二页"; }, 20s))
        << "bar title: " << barTitle();
}

TEST_F(WebPageEventsTest, ATelLinkGoesToTheDesktopOpenerAndAFileLinkGoesNowhere) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    const std::string page = web->URL();
    auto opener = ui::testing::urlOpener();

    follow(*web, "tel:10086");
    ASSERT_TRUE(support::spinUntil([&] { return !opener->opened.empty(); }, 10s));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:10086"});

    follow(*web, "file:///etc/hostname");
    // Then a link that does load, so the file link has had its chance to go somewhere.
    follow(*web, m_server.url("/second.html"));
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/second.html") && !web->isLoading(); }, 10s))
        << "at: " << web->URL();
    EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:10086"});
    // The file page never came in between.
    const auto history = web->backForwardList();
    ASSERT_EQ(history.backList.size(), 1u);
    EXPECT_EQ(history.backList[0].URL, page);
}

TEST_F(WebPageEventsTest, TheDemosRightBarButtonOpensItsDropDownList) {
    testing::FakePointer pointer;
    if (!pointer.usable()) GTEST_SKIP() << "no XTest on this display";
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto button = screen->rightBtn();
    ASSERT_TRUE(button);
    m_host->sync();
    const ui::Rect r = button->convertRectTo(button->bounds(), nullptr);
    ASSERT_TRUE(pointer.moveTo(m_host->gtkWindow(), static_cast<int>(r.midX()), static_cast<int>(r.midY())));
    ASSERT_TRUE(pointer.button(true));
    ASSERT_TRUE(pointer.button(false));
    ASSERT_TRUE(support::spinUntil(
        [&] {
            auto list = screen->rightNavBarTable();
            return list && list->window() && !list->isHidden();
        },
        10s));
    EXPECT_EQ(screen->rightNavBarTable()->numberOfRowsInSection(0), 4);
}

TEST_F(WebPageEventsTest, ADeadAddressShowsTheFailurePageAndReloadLoadsOnceTheServerIsBack) {
    // Not the first launch: a failure shows the failure page at once, without the first run's retry.
    KeyChainStore::saveFirstLoad();
    m_server.stop();
    ASSERT_TRUE(start());
    auto screen = homeScreen();
    ASSERT_TRUE(screen);
    auto container = screen->myWebView();
    auto failure = screen->errorWebView();
    ASSERT_TRUE(failure);
    auto code = [&] { return evaluate(*failure, "document.getElementById('code').textContent"); };
    // The container steps aside for the failure page, which names the refused connection.
    ASSERT_TRUE(support::spinUntil([&] { return container->isHidden() && code() == "错误码：-1004"; }, 30s))
        << "failure page code: " << code().dump();

    ASSERT_TRUE(m_server.restart());
    evaluate(*failure, "document.getElementById('reload').click(), 1");
    auto web = container->myWebView();
    ASSERT_TRUE(support::spinUntil(
        [&] {
            return !container->isHidden() && web->URL() == m_server.url("/index.html") && !web->isLoading();
        },
        30s))
        << "at " << web->URL() << (container->isHidden() ? ", container hidden" : "");
    EXPECT_EQ(evaluate(*web, "document.title"), "Portico 演示");
}

// The demo page's dead link leads to an address nothing answers: the failure page shows.
TEST_F(WebPageEventsTest, TheDemosDeadLinkShowsTheFailurePage) {
    KeyChainStore::saveFirstLoad(); // not the first launch: no retry before the failure page
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto container = screen->myWebView();
    evaluate(*container->myWebView(),
             "[...document.querySelectorAll('a')].find(a => a.textContent.includes('失效链接')).click(), 1");
    auto failure = screen->errorWebView();
    ASSERT_TRUE(failure);
    auto code = [&] { return evaluate(*failure, "document.getElementById('code').textContent"); };
    EXPECT_TRUE(support::spinUntil([&] { return container->isHidden() && code() == "错误码：-1004"; }, 30s))
        << "failure page code: " << code().dump();
}

// The demo's floating item "首页" takes the web page back to the home page.
TEST_F(WebPageEventsTest, TheDemosFloatingHomeItemGoesBackToTheHomePage) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    follow(*web, m_server.url("/second.html"));
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/second.html") && !web->isLoading(); }, 30s));
    fnd::Value home;
    for (const auto& item : m_settings["floatMenuList"])
        if (item.value("floatMenuItemTitle", "") == "首页") home = item;
    ASSERT_TRUE(home.is_object());
    // What the item's button in the floating panel posts.
    fnd::NotificationCenter::defaultCenter().post(notification::kSuspersionBtnClick, fnd::Value(),
                                                  {{"floatMenuItemFunction", home["floatMenuItemFunction"]},
                                                   {"floatMenuItemJs", home["floatMenuItemJs"]}});
    EXPECT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/index.html") && !web->isLoading(); }, 30s))
        << "at " << web->URL();
}

TEST_F(WebPageEventsTest, TheProgressBarMovesDuringASlowLoad) {
    // The page's head comes at once, its end only when the test says so (or after 20 s). The gate is
    // shared with the server's handler, which can still run after the test's body has ended.
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
    };
    auto gate = std::make_shared<Gate>();
    m_server.server().Get("/slow.html", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [gate](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) {
                const std::string head =
                    "<html><head><title>慢</title></head><body><img src='/ad.png'>" + std::string(4096, ' ');
                sink.write(head.data(), head.size());
                return true;
            }
            std::unique_lock lock(gate->mutex);
            gate->released.wait_for(lock, 20s, [&] { return gate->release; });
            const std::string tail = "<p>done</p></body></html>";
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        });
    });
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto container = screen->myWebView();
    auto bar = container->progressView();
    ASSERT_TRUE(bar);
    auto web = container->myWebView();
    follow(*web, m_server.url("/slow.html"));
    const bool moving = support::spinUntil(
        [&] { return !bar->isHidden() && bar->progress() > 0.05f && bar->progress() < 1.0f; }, 20s);
    const float during = bar->progress();
    {
        std::lock_guard lock(gate->mutex);
        gate->release = true;
    }
    gate->released.notify_all();
    ASSERT_TRUE(moving) << "progress " << during << (bar->isHidden() ? ", hidden" : "");
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/slow.html") && !web->isLoading(); }, 20s));
    EXPECT_TRUE(support::spinUntil([&] { return bar->isHidden() || bar->progress() >= 1.0f; }, 10s))
        << "progress " << bar->progress();
}

TEST_F(WebPageEventsTest, ALinkOfATabsNativePageSelectsTheTab) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto tabs =
        std::dynamic_pointer_cast<GXViewController>(SliderViewController::sharedSliderController()->MainVC);
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->selectedIndex(), 0u);
    auto web = screen->myWebView()->myWebView();
    // The demo's third tab shows the native category page of "/category/1".
    follow(*web, m_server.url("/category/1"));
    ASSERT_TRUE(support::spinUntil([&] { return tabs->selectedIndex() == 2u; }, 20s))
        << "selected " << tabs->selectedIndex();
    EXPECT_EQ(web->URL(), m_server.url("/index.html"));
}

TEST_F(WebPageEventsTest, ACustomerScriptPostingTheOldWayGetsItsAnswer) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    evaluate(*web, "window.gotAnswer = function (answer) { window.answered = String(answer); };"
                   "window.webkit.messageHandlers.local_tevlan_obj.postMessage("
                   "{methodName: 'CheckFirstInstall', callbackMethod: 'gotAnswer'}); 1");
    ASSERT_TRUE(support::spinUntil([&] { return evaluate(*web, "typeof window.answered") == "string"; }, 10s))
        << evaluate(*web,
                    "[typeof window.webkit, typeof (window.webkit && window.webkit.messageHandlers), "
                    "typeof QZMJSBridge, Object.keys((window.webkit && window.webkit.messageHandlers) || {})"
                    ".join()]")
               .dump();
    EXPECT_NE(evaluate(*web, "window.answered"), "");
}

TEST_F(WebPageEventsTest, TheSecondaryPageWithAForeignAddressRunsNoCommand) {
    auto posted = countRequests("/posted");
    auto answeredForeign = countRequests("/answered-foreign");
    auto answeredOwn = countRequests("/answered-own");
    // Both pages ask for the version; an answer to the foreign one would call gotForeign in whatever
    // page shows, so the application's own page defines it too.
    const std::string both = "<script>function gotForeign(a){fetch('/answered-foreign')}"
                             "function gotOwn(a){fetch('/answered-own')}</script>";
    m_server.serve("/foreign.html", "<html><body>" + both +
                                        "<script>QZMJSBridge({methodName:'CheckFirstInstall',callbackMethod:"
                                        "'gotForeign'});fetch('/posted')</script></body></html>");
    m_server.serve("/own.html", "<html><body>" + both +
                                    "<script>QZMJSBridge({methodName:'CheckFirstInstall',callbackMethod:"
                                    "'gotOwn'})</script></body></html>");
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    // "localhost" is the same server under a name that is not the customer's.
    auto page = QRCodeResultController::pushFrom(screen, m_server.urlWithHost("localhost", "/foreign.html"));
    ASSERT_TRUE(page);
    ASSERT_TRUE(support::spinUntil([&] { return *posted > 0; }, 20s));
    auto web = page->myWebView()->myWebView();
    web->loadRequest(webview::URLRequest(m_server.url("/own.html")));
    // Answers come in order: once the own page has its answer, one to the foreign page would have come.
    ASSERT_TRUE(support::spinUntil([&] { return *answeredOwn > 0; }, 20s));
    EXPECT_EQ(*answeredForeign, 0);
    EXPECT_EQ(*answeredOwn, 1);
}

// As the customer's server does: the check announces the sheet's address only to an app that does
// not have its number yet; the sheet is fetched once, and every load after that gets it.
TEST_F(WebPageEventsTest, TheSiteStyleSheetAnnouncedByTheVersionCheckColoursThePage) {
    // The sheet is fetched with a POST.
    m_server.server().Post("/site.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(fnd::base64Encode("body { background-color: rgb(1, 2, 3) !important; }"),
                        "text/plain");
    });
    const std::string sheetUrl = m_server.url("/site.css");
    m_server.server().Post("/api/version", [sheetUrl](const httplib::Request& req, httplib::Response& res) {
        const std::string url = req.get_param_value("cssno") == "7" ? "" : sheetUrl;
        res.set_content(R"({"code":"200","inject":{"cssopen":"1","cssno":"7","cssurl":")" + url +
                            R"("},"datas":{"v_no":"0"}})",
                        "application/json");
    });
    addSettings({{"CheckVersionURL", m_server.url("/api/version")}});
    // The loopback server is all the network this test has; the helper asks only when online.
    net::testing::ScopedFakeReachability online{net::NetworkStatus::ReachableViaWiFi};
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    // The check after the first load stores the announcement and fetches the sheet.
    const auto sheetArrived = [] { return GetCSSManager::shareManager().getCSS().has_value(); };
    ASSERT_TRUE(support::spinUntil(sheetArrived, 20s));
    auto web = screen->myWebView()->myWebView();
    web->reload();
    const auto colour = [&] { return evaluate(*web, "getComputedStyle(document.body).backgroundColor"); };
    EXPECT_TRUE(support::spinUntil([&] { return !web->isLoading() && colour() == "rgb(1, 2, 3)"; }, 20s))
        << "background " << colour().dump();
}

// On the desktop the long press is the secondary click: WebKitGTK raises its context menu for both.
TEST_F(WebPageEventsTest, ALongPressOnAPictureOffersSavingAndSavingWritesTheFile) {
    testing::FakePointer pointer;
    if (!pointer.usable()) GTEST_SKIP() << "no XTest on this display";
    const std::string pictures = m_home + "/Pictures";
    std::filesystem::create_directories(pictures);
    fnd::Paths::setPictures(pictures);
    m_server.serve("/picture.html", "<html><body style='margin:0'><img id='p' src='/ad.png' "
                                    "style='display:block;width:200px;height:200px'></body></html>");
    // The items' titles come from the customer's settings, as on a real customer's.
    addSettings({{"longClickSaveImage", "1"},
                 {"ShieldLongPress", "0"},
                 {"longclick save_ image", "保存图片"},
                 {"longclick_ cance", "取消"}});
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    web->loadRequest(webview::URLRequest(m_server.url("/picture.html")));
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/picture.html") && !web->isLoading(); }, 20s));
    ASSERT_TRUE(support::spinUntil(
        [&] { return evaluate(*web, "document.getElementById('p').complete") == true; }, 10s));

    const ui::Rect frame = web->convertRectTo(web->bounds(), nullptr);
    ASSERT_TRUE(pointer.moveTo(m_host->gtkWindow(), static_cast<int>(frame.origin.x + 100),
                               static_cast<int>(frame.origin.y + 100)));
    ASSERT_TRUE(pointer.button(true, 3));
    ASSERT_TRUE(pointer.button(false, 3));
    ASSERT_TRUE(support::spinUntil(
        [&] {
            auto sheet = ui::testing::lastAlert();
            if (!sheet) return false;
            for (const auto& action : sheet->actions())
                if (action->title == "保存图片") return true;
            return false;
        },
        20s));
    ASSERT_TRUE(ui::testing::lastAlert()->tapAction("保存图片"));
    // The picture is written as a PNG file.
    auto saved = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
            auto bytes = fnd::readFile(entry.path().string());
            if (bytes.ok() && bytes->rfind("\x89PNG\r\n\x1a\n", 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(support::spinUntil(saved, 10s)) << "no picture written into " << pictures;
}

// A followed link's page start sees the link's address: its per-page settings (here: no right button
// on the second page) apply, although WebKitGTK still reports the previous address when the load
// starts.
TEST_F(WebPageEventsTest, AFollowedLinksPageSettingsApplyAtItsStart) {
    auto screen = startOnMainScreen();
    ASSERT_TRUE(screen);
    auto button = screen->rightBtn();
    ASSERT_TRUE(button);
    ASSERT_FALSE(button->isHidden());
    SliderViewController::sharedSliderController()->preloadList = fnd::Value::array(
        {fnd::Value{{"Url", m_server.url("/second.html")}, {"NavBarShow", "1"}, {"RightBarFun", "-1"}}});
    auto web = screen->myWebView()->myWebView();
    follow(*web, m_server.url("/second.html"));
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/second.html") && !web->isLoading(); }, 20s));
    EXPECT_TRUE(button->isHidden());
}

} // namespace
} // namespace portico
