#include "services/LCDownloadManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace portico {
namespace {

using namespace std::chrono_literals;

// The source file every server below serves in its own way.
std::string source() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

// The first byte a request asks for (0 without a Range). The server library would cut every answer
// to the request's range by itself; the ranges are taken away so that each route answers exactly as
// written (a server that ignores ranges, one that answers another range...).
std::size_t takeRangeStart(const httplib::Request& req) {
    auto& request = const_cast<httplib::Request&>(req);
    const std::size_t from = request.ranges.empty() ? 0 : static_cast<std::size_t>(request.ranges[0].first);
    request.ranges.clear();
    return from;
}

class LCDownloadManagerTest : public portico::testing::PorticoTest {
protected:
    std::string path(const std::string& name) {
        return fnd::joinPath(LCDownloadManager::downloadFolder(), name);
    }
    void writeLocal(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(fnd::writeFileAtomically(path(name), bytes).ok());
    }
    std::string local(const std::string& name) {
        auto bytes = fnd::readFile(path(name));
        return bytes.ok() ? *bytes : "<none>";
    }

    // Runs one download to its end; true on success.
    bool download(const std::string& url, const std::string& name, std::vector<double>* fractions = nullptr) {
        std::optional<bool> result;
        LCDownloadManager::downloadFileWithURLString(
            url, name,
            [fractions](std::int64_t, std::int64_t, double f) {
                if (fractions) fractions->push_back(f);
            },
            [&](const LCDownloadManager::Operation&, const net::HttpResponse&) { result = true; },
            [&](const LCDownloadManager::Operation&, const fnd::Error&) { result = false; });
        EXPECT_TRUE(m_scheduler->runUntil([&] { return result.has_value(); }, 10s));
        return result.value_or(false);
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler{false};
    support::LoopbackServer m_server;
    std::mutex m_lock;
};

// Servers of every kind, against a partial file and the validator of its version: the final file is
// byte-equal to the server's file or untouched, never a mixture of two versions and never an error page.
TEST_F(LCDownloadManagerTest, ServerTable) {
    const std::string whole = source();
    std::string changed = whole; // the file at the same address after a change
    changed.replace(0, 1, "Z");
    changed.replace(2000, 1, "Z");
    auto& server = m_server.server();
    struct Asked {
        std::string range, ifRange;
        bool operator==(const Asked&) const = default;
    };
    std::vector<Asked> asked;
    auto note = [this, &asked](const httplib::Request& req) {
        std::lock_guard lock(m_lock);
        asked.push_back({req.get_header_value("Range"), req.get_header_value("If-Range")});
        return takeRangeStart(req);
    };
    // Honours the range while the version asked for is the one it has, as servers do.
    auto honest = [&, note](const std::string& file, const std::string& etag) {
        return [&, note, file, etag](const httplib::Request& req, httplib::Response& res) {
            const std::string ifRange = req.get_header_value("If-Range");
            std::size_t from = note(req);
            if (!ifRange.empty() && ifRange != etag) from = 0;
            res.set_header("ETag", etag);
            if (from == 0) return res.set_content(file, "video/mp4");
            if (from >= file.size()) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(file.size()));
                return;
            }
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                std::to_string(file.size() - 1) + "/" +
                                                std::to_string(file.size()));
            res.set_content(file.substr(from), "video/mp4");
        };
    };
    server.Get("/partial", honest(whole, "\"v1\""));
    server.Get("/changed", honest(changed, "\"v2\""));
    // Ignores If-Range: the rest of the changed file, under its new ETag.
    server.Get("/liar", [&, note](const httplib::Request& req, httplib::Response& res) {
        const std::size_t from = note(req);
        res.set_header("ETag", "\"v2\"");
        if (from == 0) return res.set_content(changed, "video/mp4");
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-4999/5000");
        res.set_content(changed.substr(from), "video/mp4");
    });
    // Ignores the range: 200 with the whole file.
    server.Get("/whole", [&, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content(whole, "video/mp4");
    });
    // A 206 for another place than asked, every time.
    server.Get("/wrongrange", [&, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.status = 206;
        res.set_header("Content-Range", "bytes 10-4999/5000");
        res.set_content(whole.substr(10), "video/mp4");
    });
    // Says the file is complete, whatever is asked.
    server.Get("/complete", [&, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(whole.size()));
        res.set_content("", "text/plain");
    });
    server.Get("/missing", [&, note](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.status = 404;
        res.set_content("<html>not found</html>", "text/html");
    });
    ASSERT_TRUE(m_server.start());

    const std::string part = whole.substr(0, 1000);
    const Asked resume{"bytes=1000-", "\"v1\""}, fresh{"", ""};
    struct Case {
        const char* route;
        std::string before;    // the local file ("" none)
        std::string validator; // kept beside it ("" none)
        bool succeeds;
        std::string after; // "" none
        std::vector<Asked> asked;
    };
    const Case cases[] = {
        {"/partial", part, "\"v1\"", true, whole, {resume}},
        {"/partial", "", "", true, whole, {fresh}},
        {"/partial", part, "", true, whole, {fresh}},          // bytes of an unknown version
        {"/changed", part, "\"v1\"", true, changed, {resume}}, // the server sends the new file whole
        {"/liar", part, "\"v1\"", true, changed, {resume, fresh}},
        {"/whole", part, "\"v1\"", true, whole, {resume}},
        {"/complete", whole, "\"v1\"", true, whole, {{"bytes=5000-", "\"v1\""}}},
        {"/complete", part, "\"v1\"", false, "", {resume, fresh}}, // once over, not at every launch
        {"/wrongrange", part, "\"v1\"", false, "", {resume, fresh}},
        {"/missing", part, "\"v1\"", false, part, {resume}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "file" + std::to_string(n++) + ".mp4";
        SCOPED_TRACE(std::string(c.route) + " " + std::to_string(c.before.size()) + " " + c.validator);
        if (!c.before.empty()) writeLocal(name, c.before);
        if (!c.validator.empty()) writeLocal("." + name + ".validator", c.validator);
        asked.clear();
        EXPECT_EQ(download(m_server.url(c.route), name), c.succeeds);
        EXPECT_TRUE(local(name) == (c.after.empty() ? "<none>" : c.after)) << local(name).size();
        std::lock_guard lock(m_lock);
        EXPECT_EQ(asked, c.asked);
    }
    // The next continuation of a file fetched whole asks for its version.
    writeLocal("file1.mp4", part);
    asked.clear();
    EXPECT_TRUE(download(m_server.url("/partial"), "file1.mp4"));
    EXPECT_EQ(asked, std::vector<Asked>{resume});
}

TEST_F(LCDownloadManagerTest, ProgressCountsThePartOnDisk) {
    const std::string whole = source();
    m_server.server().Get("/v", [&](const httplib::Request& req, httplib::Response& res) {
        const std::size_t from = takeRangeStart(req);
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(from) + "-4999/5000");
        res.set_content(whole.substr(from), "video/mp4");
    });
    ASSERT_TRUE(m_server.start());
    writeLocal("v.mp4", whole.substr(0, 1000));
    writeLocal(".v.mp4.validator", "Tue, 15 Dec 2026 08:00:00 GMT"); // a Last-Modified date
    std::vector<double> fractions;
    ASSERT_TRUE(download(m_server.url("/v"), "v.mp4", &fractions));
    ASSERT_FALSE(fractions.empty());
    EXPECT_GE(fractions.front(), 0.2);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST_F(LCDownloadManagerTest, NamesAreOneComponentAndTheRecordNeedsAnAddress) {
    std::optional<fnd::Error> error;
    auto op = LCDownloadManager::downloadFileWithURLString(
        "http://127.0.0.1:1/x", "..", {}, {}, [&](const auto&, const fnd::Error& e) { error = e; });
    EXPECT_FALSE(op);
    m_scheduler->runPending();
    EXPECT_TRUE(error);

    LCDownloadManager manager;
    error.reset();
    manager.startDownLoadProgress({}, {}, [&](const auto& operation, const fnd::Error& e) {
        EXPECT_FALSE(operation);
        error = e;
    });
    m_scheduler->runPending();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "获取不到下载地址");
    EXPECT_EQ(error->code, -1);

    // "../x" keeps only its last component, inside the download folder.
    m_server.serve("/x", "body", "text/plain");
    ASSERT_TRUE(m_server.start());
    ASSERT_TRUE(download(m_server.url("/x"), "../../x.bin"));
    EXPECT_EQ(local("x.bin"), "body");
}

// Two callers for one file share the running download; a paused one is replaced and continues from
// the size on disk.
TEST_F(LCDownloadManagerTest, OneDownloadPerFile) {
    std::atomic<int> requests{0};
    std::atomic<bool> release{false};
    m_server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(10ms);
        res.set_content(source(), "video/mp4");
    });
    ASSERT_TRUE(m_server.start());
    auto first = LCDownloadManager::downloadFileWithURLString(m_server.url("/slow"), "s.mp4", {}, {}, {});
    auto second = LCDownloadManager::downloadFileWithURLString(m_server.url("/slow"), "s.mp4", {}, {}, {});
    EXPECT_EQ(first, second);
    LCDownloadManager::pauseWithOperation(first);
    EXPECT_TRUE(first->isPaused());
    bool done = false;
    auto third = LCDownloadManager::downloadFileWithURLString(
        m_server.url("/slow"), "s.mp4", {}, [&](const auto&, const auto&) { done = true; }, {});
    EXPECT_NE(third, first);
    release = true;
    ASSERT_TRUE(m_scheduler->runUntil([&] { return done; }, 10s));
    EXPECT_EQ(local("s.mp4"), source());
}

// Parts that an earlier run left when it was killed mid-transfer go at the file's next download;
// other files' parts and names that only look alike stay.
TEST_F(LCDownloadManagerTest, PartsLeftByAKilledRunGoAtTheNextDownload) {
    m_server.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(source(), "video/mp4");
    });
    ASSERT_TRUE(m_server.start());
    writeLocal("a.mp4.partAb12Cd", std::string(4096, 'x'));
    writeLocal("a.mp4.partZZZZZZ", "x");
    const std::vector<std::string> kept = {"b.mp4.partAb12Cd", "a.mp4.partial", "a.mp4.part1234567"};
    for (const auto& name : kept)
        writeLocal(name, "x");
    ASSERT_TRUE(download(m_server.url("/file"), "a.mp4"));
    EXPECT_EQ(local("a.mp4"), source());
    EXPECT_FALSE(fnd::fileExists(path("a.mp4.partAb12Cd")));
    EXPECT_FALSE(fnd::fileExists(path("a.mp4.partZZZZZZ")));
    for (const auto& name : kept)
        EXPECT_TRUE(fnd::fileExists(path(name))) << name;
}

} // namespace
} // namespace portico
