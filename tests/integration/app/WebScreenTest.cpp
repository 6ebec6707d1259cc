// The web page screen of the real application on the demo bundle, against WebKitGTK under Xvfb: the
// page's title in the bar, and where the page's links go.
#include "DemoAppTest.h"
#include "app/SliderViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/MainLoop.h"
#include "web/PWKWebView.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using namespace std::chrono_literals;

class WebScreenTest : public portico::testing::DemoAppTest {
protected:
    // Starts the application and waits for the main page.
    std::shared_ptr<portico::ViewController> startOnMainPage() {
        if (!start()) return nullptr;
        auto screen = homeScreen();
        if (!screen) return nullptr;
        auto web = screen->myWebView()->myWebView();
        const std::string mainUrl = m_server.url("/index.html");
        if (!support::spinUntil([&] { return web->URL() == mainUrl && !web->isLoading(); }, 20s))
            return nullptr;
        return screen;
    }
    // Has the page follow a link to the address (a real click on an anchor).
    static void follow(webview::WebView& web, const std::string& address) {
        web.evaluateJavaScript("(() => { const a = document.createElement('a'); a.href = '" + address +
                               "'; document.body.appendChild(a); a.click(); return 1; })()");
    }
};

// On the tab's own first page the bar shows the tab's title; once the user has gone on, the page's.
TEST_F(WebScreenTest, ThePagesTitleShowsInTheBarOnceTheUserHasGoneOn) {
    auto screen = startOnMainPage();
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

TEST_F(WebScreenTest, ATelLinkGoesToTheDesktopOpenerAndAFileLinkGoesNowhere) {
    auto screen = startOnMainPage();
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

} // namespace
} // namespace portico
