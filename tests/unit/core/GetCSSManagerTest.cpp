/*
 * Checks how the customer's style sheet and script are announced, downloaded, stored and served. A
 * dictionary in user defaults holds a number and an address for each file; a page load through
 * getCSS() or getJS() starts the download when an address is pending and goes without the file
 * meanwhile. Success clears the address and keeps the number, and later loads read the stored
 * Base64 file. The fixture runs a loopback server whose style sheet reply is held until release(),
 * so tests can look at a download while it runs.
 */
#include "core/GetCSSManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace portico {
namespace {

class GetCSSManagerTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // The test's name and the process id make the folder unique, so a file left by one test
        // cannot be served in another.
        m_home = std::filesystem::temp_directory_path() /
                 ("getcss-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_home);
        fnd::Paths::setHome(m_home.string());
        auto& s = m_server.server();
        // Runs on a server thread. The hit is counted before the wait, and the wait ends after
        // three seconds at the latest, so a test that does not call release() is slow but does not
        // hang.
        s.Post("/style.css", [this](const httplib::Request&, httplib::Response& res) {
            ++m_hits;
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(3), [this] { return m_release; });
            res.set_content(fnd::base64Encode(m_css), "text/css");
        });
        s.Post("/site.js", [this](const httplib::Request&, httplib::Response& res) {
            ++m_hits;
            res.set_content(fnd::base64Encode("let a = 1;\nlet b = 2;\n"), "application/javascript");
        });
        s.Post("/missing.css", [this](const httplib::Request&, httplib::Response& res) {
            ++m_hits;
            res.status = 404;
            res.set_content("<h1>Not Found</h1>", "text/html");
        });
        // The server must be running before its address goes into the settings. MainUrl also makes
        // this host one from which files are accepted.
        ASSERT_TRUE(m_server.start());
        testing::installSettings({{"MainUrl", m_server.url("/index.html")}});
    }

    void TearDown() override {
        // Release comes first, or stopping the server could have to wait for a held handler. The
        // server stops here because the mutex and condition variable are declared after it and
        // would be destroyed before it.
        release();
        m_server.stop();
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    void release() {
        {
            // The flag changes under the lock so that a handler between its check and its wait
            // cannot miss the wake-up.
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }

    void setCssDic(fnd::Value dic) {
        fnd::UserDefaults::standardUserDefaults().setObject(GetCSSManager::kCssDicKey, std::move(dic));
    }
    fnd::Value cssDic() {
        return fnd::UserDefaults::standardUserDefaults().objectForKey(GetCSSManager::kCssDicKey);
    }
    // Runs the main queue until neither file is downloading. A file that was not asked for counts
    // as done, so style sheet and script tests can both use this.
    void waitForDownloads() {
        auto& manager = GetCSSManager::shareManager();
        EXPECT_TRUE(m_sched->runUntil([&] {
            return !manager.isDownloading(GetCSSManager::cssPath()) &&
                   !manager.isDownloading(GetCSSManager::jsPath());
        }));
    }

    // With false, fetches run on real worker threads, as the loopback requests need; hence the
    // atomic hit counter below.
    fnd::testing::ScopedVirtualScheduler m_sched{false};
    support::LoopbackServer m_server;
    std::filesystem::path m_home;
    std::atomic<int> m_hits{0};
    // Mixes CRLF, LF and indentation, so that the test can see what becomes of each kind of white
    // space.
    std::string m_css = "body div {\r\n  margin: 0 auto;\n}\n.a .b { color: red }";
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

TEST_F(GetCSSManagerTest, NothingAnnouncedNothingServed) {
    auto& manager = GetCSSManager::shareManager();
    EXPECT_FALSE(manager.getCSS());
    EXPECT_FALSE(manager.getJS());
    EXPECT_EQ(GetCSSManager::announcedCssNo(), "-1");

    // A current number with no file: nothing served, nothing fetched, and the file is announced
    // as missing so that the server sends it again.
    setCssDic({{"cssno", 3}, {"cssurl", ""}, {"jsno", "4"}, {"jsurl", ""}});
    EXPECT_FALSE(manager.getCSS());
    EXPECT_FALSE(manager.getJS());
    EXPECT_EQ(GetCSSManager::announcedCssNo(), "-1");
    EXPECT_EQ(GetCSSManager::announcedJsNo(), "-1");
    // The condition is never true, so the queue runs for the full 50 ms and a wrongly started
    // fetch has time to reach the server.
    m_sched->runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(m_hits, 0);
}

// Follows one style sheet from its announced address to the served text, with a second page load
// during the download that must not cause a second request.
TEST_F(GetCSSManagerTest, NewStyleSheetIsFetchedOnceAndKeepsItsSpaces) {
    auto& manager = GetCSSManager::shareManager();
    setCssDic({{"cssopen", "1"}, {"cssno", "3"}, {"cssurl", m_server.url("/style.css")}});

    EXPECT_FALSE(manager.getCSS()); // starts the download; this page goes without
    EXPECT_TRUE(manager.isDownloading(GetCSSManager::cssPath()));
    EXPECT_FALSE(manager.getCSS()); // a second page load while it runs starts no other download
    release();
    waitForDownloads();
    EXPECT_EQ(m_hits, 1);
    // The empty address marks the file as fetched; the number stays, as it is what is announced to
    // the server from now on.
    EXPECT_EQ(cssDic()["cssurl"], "");
    EXPECT_EQ(cssDic()["cssno"], "3");

    auto css = manager.getCSS();
    ASSERT_TRUE(css);
    // Each CR and each LF becomes one space: the "\r\n" and two spaces of indentation after the
    // first brace give four spaces. Dropping them would join words such as "}" and ".a" across
    // lines.
    EXPECT_EQ(*css, "body div {    margin: 0 auto; } .a .b { color: red }");
    EXPECT_EQ(GetCSSManager::announcedCssNo(), "3");
    EXPECT_EQ(m_hits, 1);
}

TEST_F(GetCSSManagerTest, ScriptIsServedUnchanged) {
    auto& manager = GetCSSManager::shareManager();
    setCssDic({{"jsopen", "1"}, {"jsno", 2}, {"jsurl", m_server.url("/site.js")}});
    EXPECT_FALSE(manager.getJS());
    waitForDownloads();
    // Line breaks stay in a script, where they can end a statement or a comment.
    EXPECT_EQ(manager.getJS(), "let a = 1;\nlet b = 2;\n");
}

TEST_F(GetCSSManagerTest, FailedDownloadKeepsTheOldFile) {
    auto& manager = GetCSSManager::shareManager();
    // A good older file is in place first, so the test can tell whether a failed download damages
    // it.
    ASSERT_TRUE(
        fnd::writeFileAtomically(GetCSSManager::cssPath(), fnd::base64Encode("p { margin: 1px }")).ok());
    setCssDic({{"cssno", "5"}, {"cssurl", m_server.url("/missing.css")}});

    // While an address is pending the page goes without a style sheet, even though the older file
    // could be read.
    EXPECT_FALSE(manager.getCSS());
    waitForDownloads();
    EXPECT_EQ(m_hits, 1);
    // The 404 page has a body too; comparing the stored bytes shows that it was not saved as the
    // style sheet.
    EXPECT_EQ(fnd::readFile(GetCSSManager::cssPath()).value(), fnd::base64Encode("p { margin: 1px }"));
    // The address stays, so the next page load tries again.
    EXPECT_EQ(cssDic()["cssurl"], m_server.url("/missing.css"));
    EXPECT_FALSE(manager.getCSS());
    waitForDownloads();
    EXPECT_EQ(m_hits, 2);
    // No partial file is left in the temporary folder.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(fnd::Paths::tmp())) {
        (void)entry;
        ++files;
    }
    // The one file left is the older style sheet itself.
    EXPECT_EQ(files, 1);
}

TEST_F(GetCSSManagerTest, FilesComeOnlyFromTheCustomersSite) {
    const std::pair<std::string, bool> cases[] = {
        {m_server.url("/style.css"), true},
        {m_server.urlWithHost("localhost", "/style.css"), false},
        {"ftp://127.0.0.1/style.css", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(GetCSSManager::isAllowedFileAddress(url), allowed) << url;
    }

    // A site served over https never takes its files over http.
    testing::installSettings({{"MainUrl", "https://shop.example.com/"},
                              {"Tabbar", fnd::Value::array({{{"btn_url", "https://m.example.org/"}}})}});
    // Subdomains of the main host pass, and so does the host of a tab's btn_url. The http case
    // below fails on its scheme alone, since its host is the main one.
    EXPECT_TRUE(GetCSSManager::isAllowedFileAddress("https://cdn.shop.example.com/a.css"));
    EXPECT_TRUE(GetCSSManager::isAllowedFileAddress("https://m.example.org/a.css"));
    EXPECT_FALSE(GetCSSManager::isAllowedFileAddress("http://shop.example.com/a.css"));
    EXPECT_FALSE(GetCSSManager::isAllowedFileAddress("https://evil.com/a.css"));

    // A refused address is not fetched and stays announced.
    testing::installSettings({{"MainUrl", m_server.url("/")}});
    setCssDic({{"cssno", "1"}, {"cssurl", m_server.urlWithHost("localhost", "/style.css")}});
    EXPECT_FALSE(GetCSSManager::shareManager().getCSS());
    m_sched->runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(m_hits, 0);
}

// Decoding ignores line breaks inside the Base64 text, here put after the first group of four
// characters. Empty input gives nothing, and so do the bytes FF FE, which are not valid UTF-8.
TEST(GetCSSManagerDecodeTest, Base64OfUtf8) {
    EXPECT_EQ(GetCSSManager::dencode(fnd::base64Encode("中文 a")), "中文 a");
    std::string wrapped = fnd::base64Encode("p { color: red }");
    wrapped.insert(4, "\r\n");
    EXPECT_EQ(GetCSSManager::dencode(wrapped), "p { color: red }");
    EXPECT_FALSE(GetCSSManager::dencode(""));
    EXPECT_FALSE(GetCSSManager::dencode(fnd::base64Encode("\xff\xfe")));
}

} // namespace
} // namespace portico
