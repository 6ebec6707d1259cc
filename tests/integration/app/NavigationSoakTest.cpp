// A page that sends itself to the next address 200 times in the real application: whatever each
// navigation keeps in the UI process (pictures of the pages left behind, copies of the history,
// observers, drawings of views) shows as growth between the 12th navigation and the last.
#include "DemoAppTest.h"
#include "app/SliderViewController.h"
#include "platform/ui/NavigationController.h"
#include "shell/GXViewController.h"
#include "support/MainLoop.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace portico {
namespace {

using namespace std::chrono_literals;

constexpr int kWarmUp = 12;
constexpr int kSteps = 200;
// Generous for a busy machine (allocator and renderer caches move by a few MB), yet a small part of
// what a leak of even 0.2 MB per navigation would add over the 188 navigations measured.
constexpr double kMarginMB = 20;

// Goes on to the next address once loaded, except at the warm-up mark (the test measures, then calls
// next()) and at the end.
const std::string kSoakPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>soak</title></head>
<body><p id="step"></p><script>
var step = Number(new URLSearchParams(location.search).get('i') || 0);
document.title = 'soak ' + step;
document.getElementById('step').textContent = step;
function next() { location.href = location.pathname + '?i=' + (step + 1); }
addEventListener('load', function () { if (step !== )" +
                              std::to_string(kWarmUp) + " && step < " + std::to_string(kSteps) +
                              R"() setTimeout(next, 0); });
</script></body></html>)";

// The UI process's resident memory once the main loop has had a moment to settle and the allocator
// has handed back what it holds free.
double settledResidentMB() {
    support::spinFor(500ms);
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using NavigationSoakTest = portico::testing::DemoAppTest;

TEST_F(NavigationSoakTest, UIProcessMemoryStaysFlatOverTwoHundredNavigations) {
    m_server.serve("/soak.html", kSoakPage, "text/html; charset=utf-8");
    ASSERT_TRUE(start());
    // The home tab's page screen, once it has shown the site's main page, goes to the soak page.
    auto screen = homeScreen();
    ASSERT_TRUE(screen);
    auto web = screen->myWebView()->myWebView();
    ASSERT_TRUE(support::spinUntil(
        [&] { return web->URL() == m_server.url("/index.html") && !web->isLoading(); }, 60s))
        << "at " << web->URL();
    web->loadRequest(webview::URLRequest(m_server.url("/soak.html")));
    auto reached = [&](int step) {
        const std::string url = m_server.url("/soak.html?i=" + std::to_string(step));
        return support::spinUntil([&] { return web->URL() == url && !web->isLoading(); }, 120s);
    };

    ASSERT_TRUE(reached(kWarmUp)) << "at " << web->URL();
    const double warm = settledResidentMB();
    const auto started = std::chrono::steady_clock::now();
    web->evaluateJavaScript("next()", {});
    ASSERT_TRUE(reached(kSteps)) << "at " << web->URL();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const double end = settledResidentMB();

    std::printf("navigation soak: UI process RSS %.1f MB after %d navigations, %.1f MB after %d (%+.1f MB); "
                "%.1f ms per navigation\n",
                warm, kWarmUp, end, kSteps, end - warm, ms / (kSteps - kWarmUp));
    EXPECT_LT(end - warm, kMarginMB);
}

} // namespace
} // namespace portico
