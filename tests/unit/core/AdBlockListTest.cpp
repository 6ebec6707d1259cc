/*
 * Drives the update of the advertisement block list against a loopback server that plays both the
 * version check and the list download. Each test prepares the server's answer, a stored version or
 * an existing list file, calls run() and compares the outcome with the counters, the stored
 * version and the file on disk. The rule behind the tests is that the stored version moves only
 * when the new list has been written, so a failed update can be tried again.
 */
#include "core/AdBlockList.h"
#include "core/MakerService.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

namespace portico {
namespace {

class AdBlockListTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // The process id and the test's name keep the home folders of tests running at the same
        // time apart.
        m_home = std::filesystem::temp_directory_path() /
                 ("adblock-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_home);
        fnd::Paths::setHome(m_home.string());
        // The handlers run on the server's threads, which is why the counters are atomic. This one
        // answers with whatever the test last put into m_answer.
        m_server.server().Post("/index.php", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_checks;
            EXPECT_EQ(req.get_param_value("a"), "fileget");
            res.set_content(m_answer, "text/html");
        });
        // Counts the request before setting the status, so a refused download such as a 404 still
        // counts as one.
        m_server.server().Get("/list.txt", [this](const httplib::Request&, httplib::Response& res) {
            ++m_downloads;
            res.status = m_listStatus;
            res.set_content("||ads.example^\n||广告.example^\n", "text/plain");
        });
        ASSERT_TRUE(m_server.start());
        // A server stopped before its thread listens would never stop: wait until it runs.
        for (int i = 0; i < 2000 && !m_server.server().is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The service address can be set only now, because the server's port is known once it has
        // started.
        MakerService::setServiceHost(m_server.url(""));
    }
    void TearDown() override {
        MakerService::setServiceHost({});
        std::filesystem::remove_all(m_home);
        PorticoTest::TearDown();
    }

    // Returns no value if the callback has not come within five seconds, so a lost callback shows
    // up as a failed comparison and not as a hanging test.
    std::optional<AdBlockList::Outcome> run() {
        std::optional<AdBlockList::Outcome> outcome;
        AdBlockList::getADHost([&](AdBlockList::Outcome o) { outcome = o; });
        m_scheduler->runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5));
        return outcome;
    }
    // The values are pasted into the JSON text without escaping, so they must not contain quotes
    // or backslashes.
    void answerVersion(const std::string& vno, const std::string& url) {
        m_answer = R"({"code":"200","msg":"ok","data":{"vno":")" + vno + R"(","url":")" + url + R"("}})";
    }
    std::optional<std::string> storedVersion() {
        return fnd::UserDefaults::standardUserDefaults().stringForKey(AdBlockList::kVersionKey);
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler;
    net::testing::ScopedFakeReachability m_reachability;
    support::LoopbackServer m_server;
    std::filesystem::path m_home;
    // Set before run() is called, while no request is being served.
    std::string m_answer;
    int m_listStatus = 200;
    std::atomic<int> m_checks{0};
    std::atomic<int> m_downloads{0};
};

TEST_F(AdBlockListTest, NewVersionIsDownloadedThenSameVersionIsNot) {
    answerVersion("7", m_server.url("/list.txt"));
    EXPECT_EQ(run(), AdBlockList::Outcome::Updated);
    EXPECT_EQ(storedVersion(), "7");
    const auto list = fnd::readFile(AdBlockList::listPath());
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(*list, "||ads.example^\n||广告.example^\n");

    // The server still offers version 7, which is now stored. The second run therefore adds a
    // check but no download: two checks, one download.
    EXPECT_EQ(run(), AdBlockList::Outcome::SameVersion);
    EXPECT_EQ(m_checks, 2);
    EXPECT_EQ(m_downloads, 1);
}

TEST_F(AdBlockListTest, FailedWriteKeepsTheStoredVersion) {
    fnd::UserDefaults::standardUserDefaults().setObject(AdBlockList::kVersionKey, "6");
    // A folder where the list file should be: the rename cannot replace it.
    std::filesystem::create_directories(AdBlockList::listPath() + "/blocked");
    answerVersion("7", m_server.url("/list.txt"));
    EXPECT_EQ(run(), AdBlockList::Outcome::Failed);
    // The download itself went through, so the failure comes from writing the file. Version 6
    // stays stored and 7 will be offered again.
    EXPECT_EQ(m_downloads, 1);
    EXPECT_EQ(storedVersion(), "6");
}

TEST_F(AdBlockListTest, FailedDownloadsAndRefusedAddressesChangeNothing) {
    // An older list and version are put in place first, so that each failure below has something
    // it could wrongly replace.
    ASSERT_TRUE(fnd::writeFileAtomically(AdBlockList::listPath(), "old list").ok());
    fnd::UserDefaults::standardUserDefaults().setObject(AdBlockList::kVersionKey, "6");

    m_listStatus = 404;
    answerVersion("7", m_server.url("/list.txt"));
    EXPECT_EQ(run(), AdBlockList::Outcome::Failed);

    // The address is refused by its scheme, and the download counter stays where it was.
    answerVersion("7", "file:///etc/passwd");
    EXPECT_EQ(run(), AdBlockList::Outcome::Failed);

    // The HTTP status is fine here; the code inside the JSON is what makes the check fail, and
    // there is no address to download from.
    m_answer = R"({"code":"500","msg":"no"})";
    EXPECT_EQ(run(), AdBlockList::Outcome::Failed);

    EXPECT_EQ(storedVersion(), "6");
    EXPECT_EQ(*fnd::readFile(AdBlockList::listPath()), "old list");
    // The one download is the 404 from the first step.
    EXPECT_EQ(m_downloads, 1);
}

TEST_F(AdBlockListTest, OfflineSendsNothing) {
    // Without a network the update ends before the version check, not just before the download.
    m_reachability->setStatus(net::NetworkStatus::NotReachable);
    answerVersion("7", m_server.url("/list.txt"));
    EXPECT_EQ(run(), AdBlockList::Outcome::Failed);
    EXPECT_EQ(m_checks, 0);
}

} // namespace
} // namespace portico
