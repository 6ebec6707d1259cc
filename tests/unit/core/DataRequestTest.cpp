/*
 * Sends GET and POST requests through DataRequest to a loopback server and checks which callback
 * comes, with what and on which thread. The server's handlers record what they received, while
 * get() and post() go through run(), which gathers the callbacks into an Outcome and insists on
 * exactly one. Each test then reads the Outcome together with the recorded headers and counters.
 * The last test checks the names given to the kinds of connection.
 */
#include "core/DataRequest.h"
#include "core/NetWorkState.h"
#include "core/UserManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpClient.h"
#include "platform/net/testing/FakeReachability.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace portico {
namespace {

using fnd::testing::ScopedVirtualScheduler;
using net::NetworkStatus;
using net::testing::ScopedFakeReachability;

// Counts both callbacks separately, so a request that reports twice, or reports success and
// failure, is noticed. The answer may be missing even on success, when the body was blank.
struct Outcome {
    int successes = 0;
    int failures = 0;
    DataRequest::Operation operation;
    std::optional<fnd::Value> answer;
    std::optional<fnd::Error> error;
    std::thread::id thread;
};

class DataRequestTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        auto& s = server.server();
        // JSON under an HTML content type, which is the form a GET accepts. The cookie header is
        // kept for the test about hosts.
        s.Get("/json-as-html", [this](const httplib::Request& req, httplib::Response& res) {
            lastCookie = req.get_header_value("Cookie");
            ++hits;
            res.set_content(R"({"code":"200","datas":{"n":1}})", "text/html; charset=utf-8");
        });
        s.Get("/json", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(R"({"code":200})", "application/json");
        });
        s.Post("/json", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            lastBody = req.body;
            lastAgent = req.get_header_value("User-Agent");
            lastType = req.get_header_value("Content-Type");
            // Sends the decoded form fields back as JSON. They are text once decoded, so a number
            // in the form returns as a string.
            fnd::Value echo = fnd::Value::object();
            for (const auto& [key, value] : req.params) {
                echo[key] = value;
            }
            res.set_content(echo.dump(), "application/json");
        });
        s.Get("/blank",
              [](const httplib::Request&, httplib::Response& res) { res.set_content(" ", "text/html"); });
        s.Get("/array", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"([1,null,"x"])", "text/html");
        });
        s.Get("/not-json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html></html>", "text/html");
        });
        s.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"code":"500"})", "text/html");
        });
        // Its answer is held back, so a request to it can end only through its own time limit.
        server.serveHeld("/slow", "{}", "text/html");
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        // The handlers write to members declared after the server, which are destroyed before it.
        // Stopping the server here makes sure no handler still runs by then.
        server.stop();
        PorticoTest::TearDown();
    }

    // Starts a request with two recording callbacks, then drives the main queue until one of them
    // has been called. The thread check works because this function runs on the thread that drains
    // that queue.
    Outcome run(const std::function<void(DataRequest::Success, DataRequest::Failure)>& start) {
        // The callbacks share ownership of the record, so one arriving after this function has
        // returned would still have a valid place to write to.
        auto outcome = std::make_shared<Outcome>();
        start(
            [outcome](DataRequest::Operation op, const std::optional<fnd::Value>& answer) {
                ++outcome->successes;
                outcome->operation = op;
                outcome->answer = answer;
                outcome->thread = std::this_thread::get_id();
            },
            [outcome](DataRequest::Operation op, const fnd::Error& error) {
                ++outcome->failures;
                outcome->operation = op;
                outcome->error = error;
                outcome->thread = std::this_thread::get_id();
            });
        EXPECT_TRUE(sched->runUntil([&] { return outcome->successes + outcome->failures > 0; }));
        // Nothing else arrives afterwards.
        sched->runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(outcome->successes + outcome->failures, 1);
        EXPECT_EQ(outcome->thread, std::this_thread::get_id()) << "delivered off the main queue";
        return *outcome;
    }

    Outcome get(const std::string& url, double timeout = net::kDefaultTimeout) {
        return run([&](auto success, auto failure) {
            // This object is destroyed when the lambda returns, before run() begins to wait. The
            // answer must therefore not depend on the caller keeping it alive.
            DataRequest request;
            request.timeoutInterval = timeout;
            request.getForUrl(url, success, failure);
        });
    }

    // An empty agent means that the default one is sent.
    Outcome post(const std::string& url, const fnd::Value& form, std::string agent = "") {
        return run([&](auto success, auto failure) {
            DataRequest request;
            request.userAgent = agent;
            request.PostForUrl(url, form, success, failure);
        });
    }

    ScopedVirtualScheduler sched{false};
    ScopedFakeReachability reachability{NetworkStatus::ReachableViaWiFi};
    support::LoopbackServer server;
    std::atomic<int> hits{0};
    // These need no lock: a handler writes them before it answers, and a test reads them after
    // that answer has come back.
    std::string lastCookie, lastBody, lastAgent, lastType;
};

TEST_F(DataRequestTest, GetAcceptsJsonServedAsHtmlOnly) {
    auto html = get(server.url("/json-as-html"));
    ASSERT_EQ(html.successes, 1);
    ASSERT_TRUE(html.answer);
    EXPECT_EQ((*html.answer)["datas"]["n"], 1);
    ASSERT_TRUE(html.operation);
    EXPECT_EQ(html.operation->response.status, 200);

    // Valid JSON with a good status still fails for a GET when it is labelled application/json.
    // The operation is passed along, since a response did arrive.
    auto json = get(server.url("/json"));
    ASSERT_EQ(json.failures, 1);
    EXPECT_EQ(json.error->code, DataRequest::kResponseContentTypeCode);
    EXPECT_TRUE(json.operation);

    // The same answer to a POST is accepted.
    auto posted = post(server.url("/json"), fnd::Value());
    ASSERT_EQ(posted.successes, 1);
    EXPECT_EQ(lastBody, "");
}

TEST_F(DataRequestTest, AnswersAndFailuresOfTheBody) {
    // A body of only white space is a success without a value, not a parse error.
    auto blank = get(server.url("/blank"));
    ASSERT_EQ(blank.successes, 1);
    EXPECT_FALSE(blank.answer);

    auto array = get(server.url("/array"));
    ASSERT_EQ(array.successes, 1);
    EXPECT_EQ(*array.answer, fnd::Value::parse(R"([1,null,"x"])"));

    // The content type passes here, so the failure comes from parsing and carries the JSON error
    // domain.
    auto notJson = get(server.url("/not-json"));
    ASSERT_EQ(notJson.failures, 1);
    EXPECT_EQ(notJson.error->domain, DataRequest::kJsonErrorDomain);

    // The body would parse, but the status is judged first. The response stays available through
    // the operation.
    auto error = get(server.url("/error"));
    ASSERT_EQ(error.failures, 1);
    EXPECT_EQ(error.error->code, DataRequest::kResponseStatusCode);
    EXPECT_EQ(error.operation->response.status, 500);

    // Nothing is expected to listen on port 1, so the connection fails and the error comes from
    // the network layer.
    auto refused = get("http://127.0.0.1:1/x");
    ASSERT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error->domain, net::kUrlErrorDomain);
}

TEST_F(DataRequestTest, OfflineFailsWithoutSendingAnything) {
    reachability->setStatus(NetworkStatus::NotReachable);
    for (bool isPost : {false, true}) {
        auto outcome = isPost ? post(server.url("/json"), {{"a", "1"}}) : get(server.url("/json"));
        ASSERT_EQ(outcome.failures, 1);
        // The operation is empty because no request was made, which lets a caller tell this
        // failure from one the server caused.
        EXPECT_FALSE(outcome.operation);
        EXPECT_EQ(outcome.error->domain, "NetWorkWrong");
        EXPECT_EQ(outcome.error->code, -1);
        EXPECT_EQ(outcome.error->message, "网络已断开");
    }
    EXPECT_EQ(hits, 0);
    EXPECT_FALSE(DataRequest::isExistenceNetwork());
}

TEST_F(DataRequestTest, CookiesOfAnotherHostAreNotSent) {
    // The site's cookie string covers every host; only the jar's cookies for this address go out.
    UserManager::shareInstance().setCookieString("sid=site;other=x;");
    // The jar holds the cookie for localhost only. The same server is then reached under two host
    // names, and only the request to localhost may carry it.
    net::CookieJar::shared().setCookieFromHeader("http://localhost/", "sid=site");
    auto toLoopback = get(server.url("/json-as-html"));
    ASSERT_EQ(toLoopback.successes, 1);
    EXPECT_EQ(lastCookie, "");

    auto toOwner = get(server.urlWithHost("localhost", "/json-as-html"));
    ASSERT_EQ(toOwner.successes, 1);
    EXPECT_EQ(lastCookie, "sid=site");
}

TEST_F(DataRequestTest, FormRoundTripsAndCarriesTheAgent) {
    // The text holds the characters that separate or encode form fields, a space and non-ASCII
    // letters, so any slip in the encoding would change the echoed value. The number 7 comes back
    // as "7", and the empty field must not be dropped.
    fnd::Value form = {{"text", "&=+ 中文"}, {"n", 7}, {"empty", ""}};
    auto outcome = post(server.url("/json"), form, "PorticoTest/1");
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(*outcome.answer, (fnd::Value{{"text", "&=+ 中文"}, {"n", "7"}, {"empty", ""}}));
    EXPECT_EQ(lastAgent, "PorticoTest/1");
    EXPECT_EQ(lastType, "application/x-www-form-urlencoded");

    post(server.url("/json"), form);
    EXPECT_EQ(lastAgent, net::HttpClient::defaultUserAgent());
}

TEST_F(DataRequestTest, SlowServerHitsTheTimeOut) {
    // The limit of one second is far below the default wait, and the held answer never beats it.
    auto outcome = get(server.url("/slow"), 1.0);
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->code, net::kUrlErrorTimedOut);
}

TEST(NetWorkStateTest, NamesTheConnection) {
    ScopedFakeReachability reachability;
    const std::pair<NetworkStatus, const char*> cases[] = {
        {NetworkStatus::ReachableViaWiFi, "Wifi"},
        {NetworkStatus::NotReachable, "未连接"},
        {NetworkStatus::ReachableViaWWAN, "未知网络"}, // no radio technology is known here
    };
    // Each status gets a fresh scheduler, so no work queued for one case reaches the next.
    for (auto [status, expected] : cases) {
        ScopedVirtualScheduler sched;
        reachability->setStatus(status);
        EXPECT_EQ(NetWorkState::getNetWorkState(), expected);
    }
    EXPECT_EQ(NetWorkState::wwanTypeForTechnology("CTRadioAccessTechnologyLTE"), "4G");
    // Names are matched to a generation one by one; eHRPD counts as 3G, and a name without an
    // entry, such as NR, gives the text for an unknown network.
    EXPECT_EQ(NetWorkState::wwanTypeForTechnology("CTRadioAccessTechnologyeHRPD"), "3G");
    EXPECT_EQ(NetWorkState::wwanTypeForTechnology("CTRadioAccessTechnologyGPRS"), "2G");
    EXPECT_EQ(NetWorkState::wwanTypeForTechnology("CTRadioAccessTechnologyNR"), "未知网络");
}

} // namespace
} // namespace portico
