/*
 * Checks what NetAccessModel and NetManager send over HTTP and how replies change the stored
 * token, using a loopback server. The token and face handlers record each request under a lock
 * and, for tokens, reply from fixture fields a test can change. The test thread runs the scheduler
 * until a completion has set its flag, then reads the latest record. A fetched token stays in the
 * shared model and is escaped into the query of later face calls, so tests that need one call
 * fetchToken first. The remaining tests cover hashing, error pages and the choice of body
 * encoding.
 */
#include "services/face/NetAccessModel.h"

#include "core/helpers/StringHelpers.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace portico {
namespace {

using namespace std::chrono_literals;

// One request as the server saw it, kept as raw text so that escaping can be compared exactly.
struct Received {
    std::string path;
    std::string query; // access_token as it arrived, still escaped
    std::string contentType;
    std::string body;
};

class NetAccessModelTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // Runs on the server's threads while the test thread reads the list, hence the lock.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(m_lock);
            // Cut from the raw request target, because the library's parsed parameters are already
            // unescaped and would hide whether "+" was sent as %2B.
            std::string query;
            if (const auto at = req.target.find('?'); at != std::string::npos)
                query = req.target.substr(at + 1);
            m_received.push_back({req.path, query, req.get_header_value("Content-Type"), req.body});
        };
        auto& server = m_server.server();
        // Status, body and type are read for each request, so a test can alter them before the
        // next fetch.
        server.Post("/oauth/2.0/token", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = m_tokenStatus;
            res.set_content(m_tokenAnswer, m_tokenType);
        });
        server.Post(R"(/rest/2\.0/face/v3/.*)",
                    [record](const httplib::Request& req, httplib::Response& res) {
                        record(req);
                        res.set_content(R"({"error_code":0,"error_msg":"SUCCESS"})", "application/json");
                    });
        ASSERT_TRUE(m_server.start());
        NetAccessModel::setServiceHost(m_server.url(""));
    }

    std::vector<Received> received() {
        // Returns a copy made under the lock; the caller can inspect it while the handlers go on
        // adding.
        std::lock_guard lock(m_lock);
        return m_received;
    }

    // Sends a face call and waits for its completion; the body the server saw.
    Received faceCall(const std::function<void(NetAccessModel::FaceCompletion)>& call) {
        // Held by the completion as well, so a late call after a timed-out wait still writes to a
        // live flag.
        auto done = std::make_shared<bool>(false);
        call([done](const std::optional<fnd::Error>&, const std::optional<std::string>&) { *done = true; });
        EXPECT_TRUE(m_scheduler->runUntil([&] { return *done; }, 10s));
        // The handler records before it replies, so once the completion has run the request is in
        // the list. If nothing arrived, a blank record lets the caller's comparisons fail instead
        // of reading the end of an empty vector.
        const auto all = received();
        return all.empty() ? Received{} : all.back();
    }

    // Asks for a token and waits until its answer has been handled.
    void fetchToken() {
        auto handled = std::make_shared<bool>(false);
        // Space, ampersand, plus and slash are in the values on purpose: they show what the form
        // encoding escapes and what it leaves alone.
        NetAccessModel::sharedInstance().getAccessTokenWithAK("client id", "se&cret+/",
                                                              [handled] { *handled = true; });
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(m_scheduler->runUntil([&] { return *handled; }, 10s));
    }

    fnd::testing::ScopedVirtualScheduler m_scheduler{false};
    support::LoopbackServer m_server;
    std::mutex m_lock;
    std::vector<Received> m_received;
    int m_tokenStatus = 200;
    // The token contains a slash, a plus and an equals sign, so its escaping in the query can be
    // checked.
    std::string m_tokenAnswer = R"({"access_token":"24.ab/c+d=","expires_in":2592000})";
    std::string m_tokenType = "application/json";
};

// The digest is taken over the UTF-8 bytes and written as lower-case hex; the second case pins
// this for text outside ASCII.
TEST(NetAccessModelHashTest, UserNamesAndGroupsAreHashedAsUtf8) {
    EXPECT_EQ(md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5String("张三"), "615db57aa314529aaa0fbe95b3e95bd3");
}

TEST_F(NetAccessModelTest, RequestsCarryExactlyTheirMembers) {
    // Must come before the face calls, which put the hash of this setting into their group member.
    testing::installSettings({{"baidu_face_group_id", "abc"}});
    fetchToken();
    auto token = received().back();
    EXPECT_EQ(token.contentType, "application/x-www-form-urlencoded");
    // A space becomes %20, "&" becomes %26 and "+" becomes %2B, while "/" stays. The token's query
    // below follows the same pattern, with "=" sent as %3D.
    EXPECT_EQ(token.body, "client_id=client%20id&client_secret=se%26cret%2B/&grant_type=client_credentials");
    auto& model = NetAccessModel::sharedInstance();
    ASSERT_EQ(model.accessToken(), "24.ab/c+d=");

    // The MD5 of "abc": the group goes out hashed, not as it stands in the settings.
    const std::string group = "900150983cd24fb0d6963f7d28e17f72";
    const auto reg =
        faceCall([&](auto done) { model.registerFaceWithImageBaseString("AAAA", "张三", done); });
    EXPECT_EQ(reg.path, "/rest/2.0/face/v3/faceset/user/add");
    EXPECT_EQ(reg.query, "access_token=24.ab/c%2Bd%3D");
    EXPECT_EQ(reg.contentType, "application/json");
    // Comparing the whole parsed body makes an extra or missing member fail, not just a wrong
    // value. The user appears twice, hashed as user_id and readable as user_info.
    EXPECT_EQ(fnd::Value::parse(reg.body), fnd::Value({{"user_id", "615db57aa314529aaa0fbe95b3e95bd3"},
                                                       {"user_info", "张三"},
                                                       {"group_id", group},
                                                       {"image_type", "BASE64"},
                                                       {"liveness_control", "NORMAL"},
                                                       {"quality_control", "NORMAL"},
                                                       {"image", "AAAA"}}));

    // A search without a user leaves user_id out altogether instead of sending it empty; the group
    // is then named in group_id_list, not group_id as in registration.
    const fnd::Value everyone = {{"image", "BBBB"},
                                 {"image_type", "BASE64"},
                                 {"liveness_control", "NORMAL"},
                                 {"quality_control", "NORMAL"},
                                 {"group_id_list", group}};
    const auto all =
        faceCall([&](auto done) { model.searchFaceWithImageBaseString("BBBB", std::nullopt, done); });
    EXPECT_EQ(all.path, "/rest/2.0/face/v3/search");
    EXPECT_EQ(fnd::Value::parse(all.body), everyone);
    fnd::Value one = everyone;
    // The same digest as the group, because both the user and the group are "abc" here.
    one["user_id"] = "900150983cd24fb0d6963f7d28e17f72";
    const auto mine = faceCall([&](auto done) { model.searchFaceWithImageBaseString("BBBB", "abc", done); });
    EXPECT_EQ(fnd::Value::parse(mine.body), one);
}

// Missing settings do not hold a call back: it goes out with an empty token and an empty group,
// and the completion still runs. The group is sent as "" and not as the MD5 of an empty text.
TEST_F(NetAccessModelTest, WithoutGroupOrTokenTheCallsAreSentAllTheSame) {
    auto& model = NetAccessModel::sharedInstance();
    EXPECT_FALSE(model.groupID());
    const auto reg = faceCall([&](auto done) { model.registerFaceWithImageBaseString("AAAA", "x", done); });
    EXPECT_EQ(reg.query, "access_token=");
    EXPECT_EQ(fnd::Value::parse(reg.body)["group_id"], "");
}

// The steps build on each other, since each starts with the token the previous one left. What
// counts is whether the body is JSON, not the status or content type: the HTML page with 502 keeps
// "first", JSON labelled text/plain replaces it, and JSON without a token clears it even with 401.
TEST_F(NetAccessModelTest, TokenAnswersReplaceClearOrKeepTheToken) {
    struct Step {
        const char* what;
        int status;
        std::string answer;
        std::string type;
        // The token expected to be stored after this step.
        std::optional<std::string> token;
    };
    const std::vector<Step> steps = {
        {"a token", 200, R"({"access_token":"first"})", "application/json", "first"},
        {"an error page keeps it", 502, "<html>bad gateway</html>", "text/html", "first"},
        {"a new token replaces it", 200, R"({"access_token":"second"})", "text/plain", "second"},
        {"an answer without a token clears it", 401, R"({"error":"invalid_client"})", "application/json",
         std::nullopt},
    };
    for (const auto& step : steps) {
        m_tokenStatus = step.status;
        m_tokenAnswer = step.answer;
        m_tokenType = step.type;
        fetchToken();
        EXPECT_EQ(NetAccessModel::sharedInstance().accessToken(), step.token) << step.what;
    }
}

TEST_F(NetAccessModelTest, TransportFailuresKeepTheTokenAndNeverLogSecrets) {
    fnd::testing::LogCapture log;
    fetchToken();
    ASSERT_EQ(NetAccessModel::sharedInstance().accessToken(), "24.ab/c+d=");
    // Stopped only after a token has been stored, so the next two requests fail in transport and
    // there is something to keep and something that could leak into the log.
    m_server.stop();
    // Holds whether an error and whether data were given; it stays empty until the completion
    // runs, which tells "not called" from "called with neither".
    auto outcome = std::make_shared<std::optional<std::pair<bool, bool>>>();
    NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
        "CCCC", std::nullopt, [outcome](const auto& error, const auto& data) {
            *outcome = std::make_pair(error.has_value(), data.has_value());
        });
    // This fetch fails too, yet its callback has to run, or the wait inside would time out.
    fetchToken();
    ASSERT_TRUE(m_scheduler->runUntil([&] { return outcome->has_value(); }, 10s));
    EXPECT_EQ(**outcome, std::make_pair(true, false));
    EXPECT_EQ(NetAccessModel::sharedInstance().accessToken(), "24.ab/c+d=");
    // Shows that the failure was logged at all; with an empty log the loop below would pass
    // without checking anything.
    EXPECT_TRUE(log.contains("/rest/2.0/face/v3/search"));
    // Looks for a part of the token, a part of the client secret and the query member that carries
    // the token.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("24.ab"), std::string::npos) << line;
        EXPECT_EQ(line.find("cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("access_token="), std::string::npos) << line;
    }
}

// A non-success status with JSON is the service's verdict; without JSON it is a transport failure.
TEST_F(NetAccessModelTest, ErrorPagesWithoutJsonAreTransportErrors) {
    auto& server = m_server.server();
    server.Post("/json403", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content(R"({"error_code":6,"error_msg":"No permission"})", "application/json");
    });
    server.Post("/html500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html>oops</html>", "text/html");
    });
    server.Post("/html200", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>portal</html>", "text/html");
    });
    struct Case {
        const char* path;
        bool error;
        std::optional<std::string> body;
    };
    // Status and body decide together: 403 with JSON is delivered as data, 500 with HTML as an
    // error without data, and 200 with HTML as data. Rejecting that last kind is left to whoever
    // reads the body.
    const std::vector<Case> cases = {
        {"/json403", false, R"({"error_code":6,"error_msg":"No permission"})"},
        {"/html500", true, std::nullopt},
        {"/html200", false, "<html>portal</html>"},
    };
    for (const auto& c : cases) {
        // Collects the calls instead of keeping the last one, so a completion that reported both
        // an error and data separately would be noticed.
        auto calls = std::make_shared<std::vector<std::pair<bool, std::optional<std::string>>>>();
        NetManager::sharedInstance().postDataWithPath(
            m_server.url(c.path), {{"a", "b"}},
            [calls](const auto& error, const auto& data) { calls->emplace_back(error.has_value(), data); });
        ASSERT_TRUE(m_scheduler->runUntil([&] { return !calls->empty(); }, 10s)) << c.path;
        ASSERT_EQ(calls->size(), 1u) << c.path;
        EXPECT_EQ(calls->front().first, c.error) << c.path;
        EXPECT_EQ(calls->front().second, c.body) << c.path;
    }
}

// The address decides the encoding: one that ends in the token path gets a form body, where the
// space becomes %20 and not "+". The same path followed by "?x=1" is treated as any other address
// and gets JSON.
TEST(NetManagerTest, OnlyTheTokenAddressIsFormEncoded) {
    const fnd::Value parameters = {{"k", "v w"}};
    const auto token = NetManager::requestFor("https://h/oauth/2.0/token", parameters);
    EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token.body, "k=v%20w");
    EXPECT_EQ(token.timeout, 20.0);
    const auto other = NetManager::requestFor("https://h/oauth/2.0/token?x=1", parameters);
    EXPECT_EQ(other.header("Content-Type"), "application/json");
    EXPECT_EQ(other.body, R"({"k":"v w"})");
}

} // namespace
} // namespace portico
