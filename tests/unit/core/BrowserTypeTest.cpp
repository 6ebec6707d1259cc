#include "core/BrowserType.h"
#include "platform/device/testing/FakeLauncher.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

using device::testing::ScopedFakeLauncher;
using Argv = std::vector<std::string>;

TEST(BrowserTypeTest, BrowserNumbersAndFallbacks) {
    struct Case {
        std::int32_t type;
        bool chromeInstalled;
        std::string url;
        std::vector<std::string> opened; // through the default handler
        std::vector<Argv> spawned;
    };
    const std::string page = "https://example.com/a?b=%E4%B8%AD";
    const Case cases[] = {
        {0, false, page, {page}, {}},
        {1, false, page, {page}, {}}, // no UC browser here: the system browser
        {2, false, page, {page}, {}}, // no QQ browser either
        {3, false, page, {page}, {}}, // Chrome missing: the system browser
        {3, true, page, {}, {Argv{"chromium", page}}},
        {4, true, page, {}, {}},
        {-1, true, page, {}, {}},
        // Only http and https reach a browser.
        {0, true, "file:///etc/passwd", {}, {}},
        {3, true, "javascript:alert(1)", {}, {}},
        {3, true, "example.com", {}, {}}, // no "://": nothing a program may be given
        {0, true, "-no-sandbox", {}, {}},
    };
    for (const auto& c : cases) {
        fnd::testing::ScopedVirtualScheduler scheduler;
        ScopedFakeLauncher launcher;
        if (c.chromeInstalled) launcher->addProgram("chromium");
        BrowserType browser;
        browser.setUrl(c.url);
        browser.dealWithBrowserBType(c.type);
        // The main queue never waits for the desktop to start a browser: that happens on a worker.
        EXPECT_TRUE(launcher->opened().empty() && launcher->spawned().empty()) << c.type << " " << c.url;
        scheduler->runPending();
        EXPECT_EQ(launcher->opened(), c.opened) << c.type << " " << c.url;
        EXPECT_EQ(launcher->spawned(), c.spawned) << c.type << " " << c.url;
    }
}

TEST(BrowserTypeTest, OpenUrlAnswers) {
    ScopedFakeLauncher launcher;
    const fnd::Value page = "http://example.com/";
    EXPECT_EQ(BrowserType::openUrl(page, 0), 0);
    EXPECT_EQ(BrowserType::openUrl(page, 1), 2);
    EXPECT_EQ(BrowserType::openUrl(page, 2), 2);
    EXPECT_EQ(BrowserType::openUrl(page, 3), 2); // no Chrome
    EXPECT_EQ(BrowserType::openUrl(page, 9), 2);
    EXPECT_EQ(BrowserType::openUrl(fnd::Value(), 0), 2);
    EXPECT_EQ(BrowserType::openUrl("tel:123", 0), 2);
    launcher->addProgram("google-chrome");
    EXPECT_EQ(BrowserType::openUrl(page, 3), 0);
    EXPECT_EQ(launcher->spawned(), (std::vector<Argv>{Argv{"google-chrome", "http://example.com/"}}));
    launcher->setDefaultHandlerWorks(false);
    EXPECT_EQ(BrowserType::openUrl(page, 0), 1);
}

} // namespace
} // namespace portico
