/*
 * Runs an HttpClient against a loopback server and checks cookies, redirects, time-outs, body
 * limits and downloads. The fixture registers its routes before the server starts, and each test
 * then names one of them by URL. The client answers through a callback, so send() runs the
 * scheduler until the callback has stored its operation and then returns it like a plain call. The
 * client and the tests share one cookie jar, which lets a test look at what an answer left there.
 * The form encoding test at the end needs neither server nor scheduler.
 */
#include "platform/net/HttpClient.h"
#include "helpers/TempFolder.h"
#include "platform/net/CookieJar.h"

#include "platform/foundation/testing/LogCapture.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <zlib.h>

namespace portico::net {
namespace {

using fnd::testing::ScopedVirtualScheduler;

// A file that cannot be opened reads as an empty string, so a comparison with "old" also notices a
// file that has vanished.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `size` zero bytes, gzip-compressed (about a thousandth of the size).
std::string gzippedZeros(std::size_t size) {
    // The 16 added to the window bits makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string chunk(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    // Goes on until the input is handed over and also consumed: deflate may stop with input left
    // when the 64 KiB output buffer is full, so a new piece is offered only once avail_in is 0.
    // The same 1 MiB chunk serves each round, which keeps the uncompressed data out of memory.
    for (std::size_t left = size; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const std::size_t n = std::min(left, chunk.size());
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
            stream.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    int status = Z_OK;
    // With no input left, Z_FINISH is repeated because the pending output may not fit one buffer;
    // Z_STREAM_END says the trailer is written.
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, Z_FINISH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    deflateEnd(&stream);
    return out;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server.server();
        // Echoes the Cookie header as the body, so a test can read what the client really sent; no
        // header gives an empty body.
        s.Get("/echo-cookie", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        s.Get("/set", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=42; Path=/");
            res.set_content("ok", "text/plain");
        });
        // The target is the same server under another host name, so only the name separates the
        // two for cookies.
        s.Get("/to-localhost", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server.urlWithHost("localhost", "/echo-cookie"));
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Post("/post-redirect",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/method", 302); });
        // Registered for GET alone, and answers with method and body: "GET:" proves that the
        // redirected POST lost both its method and its "a=1".
        s.Get("/method", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + ":" + req.body, "text/plain");
        });
        server.serveHeld("/slow", "late");
        s.Get("/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'x'), "application/octet-stream");
        });
        s.Get("/zeros.gz", [](const httplib::Request&, httplib::Response& res) {
            // Built once, on the first request, and kept for later ones. It decodes to 8 MiB more
            // than the default limit while the bytes sent stay far below it.
            static const std::string bomb = gzippedZeros(HttpRequest::kDefaultMaxBodyBytes + (8u << 20));
            res.set_header("Content-Encoding", "gzip");
            res.set_content(bomb, "application/json");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/html");
        });
        ASSERT_TRUE(server.start());
    }

    void TearDown() override { server.stop(); }

    // The callback writes to a local by reference, so the function has to wait for it before
    // returning.
    std::shared_ptr<const HttpOperation> send(HttpRequest request) {
        std::shared_ptr<const HttpOperation> result;
        client.send(std::move(request), [&](auto op) { result = op; });
        EXPECT_TRUE(sched->runUntil([&] { return result != nullptr; }));
        return result;
    }

    // Members are destroyed in reverse order: the server goes first, then the client, then the jar
    // it points to, and the scheduler last. Keep the jar above the client.
    ScopedVirtualScheduler sched{false};
    // The jar's clock stands still, so no cookie ages during a test.
    CookieJar jar{[] { return 1'700'000'000.0; }};
    HttpClient client{&jar};
    support::LoopbackServer server;
};

TEST_F(HttpClientTest, CookiesFollowTheHostThroughRedirects) {
    auto set = send({.url = server.url("/set")});
    ASSERT_FALSE(set->error);
    EXPECT_EQ(jar.cookieHeaderForUrl(server.url("/")), "sid=42");

    auto same = send({.url = server.url("/echo-cookie")});
    EXPECT_EQ(same->response.body, "sid=42");

    // A redirect to another host carries neither the jar's cookies nor the caller's own.
    HttpRequest request{.url = server.url("/to-localhost")};
    request.setHeader("Cookie", "mine=1");
    auto moved = send(request);
    ASSERT_FALSE(moved->error);
    EXPECT_EQ(moved->response.status, 200);
    EXPECT_EQ(moved->response.body, "");
    // The reported URL is the one after the redirect, which shows that the empty body came from
    // the echo route and not from the redirect itself.
    EXPECT_EQ(moved->response.url, server.urlWithHost("localhost", "/echo-cookie"));
}

// The scheme is checked for the first URL and again for a redirect's target; both end in the same
// error code.
TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpoken) {
    auto redirected = send({.url = server.url("/to-file")});
    ASSERT_TRUE(redirected->error);
    EXPECT_EQ(redirected->error->code, kUrlErrorUnsupportedURL);

    auto direct = send({.url = "file:///etc/passwd"});
    ASSERT_TRUE(direct->error);
    EXPECT_EQ(direct->error->code, kUrlErrorUnsupportedURL);
    EXPECT_TRUE(direct->response.body.empty());
}

TEST_F(HttpClientTest, PostRedirectedWith302BecomesGet) {
    auto op = send({.method = "POST", .url = server.url("/post-redirect"), .body = "a=1"});
    ASSERT_FALSE(op->error);
    EXPECT_EQ(op->response.body, "GET:");
}

TEST_F(HttpClientTest, SlowServerHitsTheTimeOut) {
    auto op = send({.url = server.url("/slow"), .timeout = 0.5});
    ASSERT_TRUE(op->error);
    EXPECT_EQ(op->error->code, kUrlErrorTimedOut);
    EXPECT_EQ(op->error->domain, kUrlErrorDomain);
}

// The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999.
TEST_F(HttpClientTest, AnAnswerLargerThanAllowedFails) {
    auto fits = send({.url = server.url("/file"), .maxBodyBytes = 100000});
    ASSERT_FALSE(fits->error);
    EXPECT_EQ(fits->response.body.size(), 100000u);
    auto large = send({.url = server.url("/file"), .maxBodyBytes = 99999});
    ASSERT_TRUE(large->error);
    EXPECT_LT(large->response.body.size(), 100000u);
}

// A small answer that decompresses to more than any answer may hold (a server's gzip of zeros) is
// refused as it grows, without a limit of the request's own.
TEST_F(HttpClientTest, ACompressedAnswerIsLimitedByItsDecodedSize) {
    // Has to exist before the request, or the line logged during it would be missed.
    fnd::testing::LogCapture log;
    auto bomb = send({.url = server.url("/zeros.gz")});
    ASSERT_TRUE(bomb->error);
    EXPECT_LE(bomb->response.body.size(), HttpRequest::kDefaultMaxBodyBytes);
    EXPECT_TRUE(log.contains("refused an answer over"));
    EXPECT_TRUE(log.contains("from http://127.0.0.1"));
}

TEST_F(HttpClientTest, DownloadReplacesTheFileOnlyOnSuccess) {
    const std::string folder = portico::testing::makeTempFolder("dl");
    std::string path = folder + "/style.css";
    { std::ofstream(path) << "old"; }
    // Downloads to the same path each time and returns the operation with the last progress value
    // reported.
    auto download = [&](const std::string& url) {
        std::shared_ptr<const HttpOperation> result;
        float lastProgress = 0;
        client.download(
            {.url = url}, path, [&](float f) { lastProgress = f; }, [&](auto op) { result = op; });
        EXPECT_TRUE(sched->runUntil([&] { return result != nullptr; }));
        return std::make_pair(result, lastProgress);
    };

    // A 404 is a complete answer with a body, yet that body must not replace the file.
    auto [missing, p1] = download(server.url("/missing"));
    EXPECT_EQ(missing->response.status, 404);
    EXPECT_EQ(readAll(path), "old");

    // Nothing is expected to listen on port 1, so this attempt fails with an error instead of a
    // status.
    auto [refused, p2] = download("http://127.0.0.1:1/style.css");
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(readAll(path), "old");

    auto [ok, progress] = download(server.url("/file"));
    ASSERT_FALSE(ok->error);
    EXPECT_EQ(ok->response.status, 200);
    EXPECT_EQ(readAll(path), std::string(100000, 'x'));
    EXPECT_FLOAT_EQ(progress, 1.0f);

    // No temporary file is left behind.
    std::remove(path.c_str());
    // rmdir removes only an empty folder, so it fails if anything besides style.css was left
    // there.
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "the folder holds leftovers";
    (void)p1;
    (void)p2;
}

// Keys come out sorted, not in the order given; a list repeats "list[]" for each item and a nested
// map becomes "d[k]", with the brackets escaped. A space turns into %20, not "+", and each UTF-8
// byte is escaped by itself, so 中 gives %E4%B8%AD. percentEscape leaves "/", "?" and "~" alone but
// escapes "#".
TEST(FormEncodingTest, Escapes) {
    fnd::Value form = {{"text", "&=+ 中文"}, {"n", 3}, {"list", {1, 2}}, {"d", {{"k", "v"}}}};
    std::string body = formEncode(form);
    EXPECT_EQ(body, "d%5Bk%5D=v&list%5B%5D=1&list%5B%5D=2&n=3&text=%26%3D%2B%20%E4%B8%AD%E6%96%87");
    EXPECT_EQ(percentEscape("&=+ 中文/?~#"), "%26%3D%2B%20%E4%B8%AD%E6%96%87/?~%23");
    EXPECT_EQ(formEncode(fnd::Value()), "");
}

} // namespace
} // namespace portico::net
