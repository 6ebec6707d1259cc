/*
 * Runs a complete cache cleaning over a temporary home folder and a website data store, then looks
 * at what is left. The files and a session cookie are put in place first, the cleaning is started,
 * and the scheduler is driven until its completion has been called. Cached and temporary files
 * must be gone, while the engine's folder and the cookie survive.
 */
#include "core/CacheCleaning.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/WebsiteDataStore.h"
#include "platform/webview/testing/FakeEngine.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

namespace fs = std::filesystem;

class CacheCleaningTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_root = fs::temp_directory_path() / ("portico-cleaning-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // The home is redirected before a test asks for any path, so the cleaning works on this
        // temporary tree and not on real user data.
        fnd::Paths::setHome((m_root / "home").string());
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal cannot stop the base
        // class from tearing down.
        std::error_code ec;
        fs::remove_all(m_root, ec);
        PorticoTest::TearDown();
    }
    static void file(const fs::path& path) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(fnd::writeFileAtomically(path.string(), "x"));
    }

    fnd::testing::ScopedVirtualScheduler scheduler;
    fs::path m_root;
};

TEST_F(CacheCleaningTest, EmptiesTheCacheKeepsTheEngineFoldersAndTheSessionThenSaysSo) {
    const fs::path library = fnd::Paths::library();
    file(library / "Caches" / "images" / "a.png");
    file(library / "WebKit" / "LocalStorage" / "db");
    file(fs::path(fnd::Paths::tmp()) / "x.part");
    auto store = webview::WebsiteDataStore::defaultDataStore();
    webview::HTTPCookie session;
    session.name = "sid";
    session.value = "1";
    session.domain = "shop.example.com";
    session.path = "/";
    store->httpCookieStore().setCookie(session);
    // Setting the cookie may finish later, so the queue is run to have it stored before the
    // cleaning starts.
    scheduler->runPending();

    bool done = false;
    CacheCleaning::clean([&] { done = true; });
    // Both the queued work and a step of the clock are needed before the completion is checked,
    // since the cleaning does not finish inside the call.
    scheduler->runPending();
    scheduler->advance(1);

    EXPECT_TRUE(done);
    EXPECT_FALSE(fs::exists(library / "Caches" / "images"));
    EXPECT_FALSE(fs::exists(fs::path(fnd::Paths::tmp()) / "x.part"));
    // The engine's folder is left to the engine, and the user stays signed in.
    EXPECT_TRUE(fs::exists(library / "WebKit" / "LocalStorage" / "db"));
    std::vector<webview::HTTPCookie> cookies;
    // The cookies come through a callback, so the vector is only meaningful after the scheduler
    // has run.
    store->httpCookieStore().getAllCookies([&](std::vector<webview::HTTPCookie> all) { cookies = all; });
    scheduler->runPending();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "sid");
}

} // namespace
} // namespace portico
