// The frame around the page as the real window draws it (WebKitGTK under Xvfb, the demo bundle on a
// loopback server): where the page starts under the navigation bar.
#include "DemoAppTest.h"
#include "helpers/gtk/WindowPicture.h"
#include "support/MainLoop.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using namespace std::chrono_literals;
using testing::describe;
using testing::near;
using testing::Rgb;

// A page whose first 90 px are three bands of 30 px each.
constexpr const char* kBands = "<html><body style='margin:0'>"
                               "<div style='height:30px;background:#ff0000'></div>"
                               "<div style='height:30px;background:#00ff00'></div>"
                               "<div style='height:30px;background:#0000ff'></div>"
                               "<div style='height:3000px;background:#ffffff'></div></body></html>";
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class WindowFrameTest : public testing::DemoAppTest {
protected:
    // Starts the application and shows the page in the home tab's screen.
    std::shared_ptr<ViewController> showPage(const std::string& path, const std::string& html) {
        m_server.server().Get(path, [html](const httplib::Request&, httplib::Response& res) {
            res.set_content(html, "text/html");
        });
        if (!start()) return nullptr;
        auto screen = homeScreen();
        if (!screen) return nullptr;
        auto web = screen->myWebView()->myWebView();
        if (!support::spinUntil(
                [&] { return web->URL() == m_server.url("/index.html") && !web->isLoading(); }, 30s))
            return nullptr;
        web->loadRequest(webview::URLRequest(m_server.url(path)));
        if (!support::spinUntil([&] { return web->URL() == m_server.url(path) && !web->isLoading(); }, 30s))
            return nullptr;
        return screen;
    }
};

// An opaque bar ("NavBarAlpha" 1, shown on every page by "controlHidenNavBar"), with a line that has
// no colour of its own: the page starts under the bar, so its first band shows right below it.
TEST_F(WindowFrameTest, AnOpaqueBarLeavesThePagesTopInView) {
    addSettings(
        {{"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"controlHidenNavBar", "1"}, {"NavBarLineColor", ""}});
    auto screen = showPage("/bands.html", kBands);
    ASSERT_TRUE(screen);
    const double barBottom = screen->navHight;
    ASSERT_DOUBLE_EQ(barBottom, 64);
    // The page is drawn some time after its load: wait until one of the bands shows below the bar.
    std::optional<testing::WindowPicture> picture;
    ASSERT_TRUE(support::spinUntil(
        [&] {
            picture = testing::WindowPicture::take(m_host->gtkWindow());
            const auto below = picture ? picture->at(187, barBottom + 10) : std::nullopt;
            return near(below, kRed) || near(below, kGreen) || near(below, kBlue);
        },
        20s));
    for (const auto& [y, band] : {std::pair{10.0, kRed}, std::pair{40.0, kGreen}, std::pair{70.0, kBlue}}) {
        const auto seen = picture->at(187, barBottom + y);
        EXPECT_TRUE(near(seen, band)) << "at " << y << " below the bar: " << describe(seen);
    }
}

} // namespace
} // namespace portico
