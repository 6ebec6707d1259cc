/*
 * Checks how service replies become the one "code,message" text that a face command answers with.
 * The table tests call the static answer functions directly; the fixture tests run whole flows, in
 * which a command presents a screen, a fake camera frame brings a scripted result, and
 * registration then posts to a loopback server. Such a flow needs both kinds of waiting: virtual
 * time for flash and transitions, then running the scheduler until the reply has come in. The last
 * test puts the demo's reply files through the same functions, so a change in either shows up.
 */
#include "FaceScreenFixture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/sdk/IDLFaceLivenessManager.h"
#include "platform/ui/NavigationController.h"
#include "services/face/FaceRecognition.h"
#include "services/face/NetAccessModel.h"
#include "support/LoopbackServer.h"

namespace portico {
namespace {

using namespace std::chrono_literals;
using sdk::face_status::kOK;

// The error half of a failed request; the table pairs it with no data.
std::optional<fnd::Error> transport() {
    return fnd::Error{"NSURLErrorDomain", -1004, "refused"};
}

// Each reply is read three ways. A score of 80.5 passes and 80 does not; a reply without a matched
// user counts as score 0.0 for verification but gives sign-in no answer at all. A body that is not
// JSON, or whose error_code is text such as "0", is answered like a transport failure, with
// "(null),(null)".
TEST(FaceRecognitionAnswerTest, RepliesBecomeOneAnswerEach) {
    const std::string matched80_5 =
        R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{"score":80.5}]}})";
    const std::string matched80 =
        R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{"score":80}]}})";
    const std::string noMatch = R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[]}})";
    const std::string refused = R"({"error_code":222207,"error_msg":"match user is not found"})";
    const std::string html = "<html>welcome to the hotel wifi</html>";
    struct Case {
        const char* what;
        std::optional<fnd::Error> error;
        std::optional<std::string> data;
        std::string registered, verified;
        // No value means that sign-in answers nothing for this reply.
        std::optional<std::string> signedIn;
    };
    const std::vector<Case> cases = {
        {"success", std::nullopt, R"({"error_code":0,"error_msg":"SUCCESS"})", "0,注册完毕!",
         "-2,识别失败，请重试(0.0)", std::nullopt},
        {"80.5", std::nullopt, matched80_5, "0,注册完毕!", "0,SUCCESS", "0,SUCCESS"},
        {"80", std::nullopt, matched80, "0,注册完毕!", "-2,识别失败，请重试(80.0)",
         "-2,识别失败，请重试(80.0)"},
        {"empty list", std::nullopt, noMatch, "0,注册完毕!", "-2,识别失败，请重试(0.0)", std::nullopt},
        {"refused", std::nullopt, refused, "222207,match user is not found", "222207,match user is not found",
         "222207,match user is not found"},
        {"transport failure", transport(), std::nullopt, "(null),(null)", "(null),(null)", "(null),(null)"},
        {"an HTML page with 200", std::nullopt, html, "(null),(null)", "(null),(null)", "(null),(null)"},
        {"a text code", std::nullopt, R"({"error_code":"0"})", "(null),(null)", "(null),(null)",
         "(null),(null)"},
    };
    for (const auto& c : cases) {
        // Starts as true so that a refused or unreadable reply has to clear it actively.
        bool registered = true;
        EXPECT_EQ(FaceRecognition::registerAnswer(c.error, c.data, &registered), c.registered) << c.what;
        EXPECT_EQ(registered, c.registered == "0,注册完毕!") << c.what;
        EXPECT_EQ(FaceRecognition::verifyAnswer(c.error, c.data), c.verified) << c.what;
        EXPECT_EQ(FaceRecognition::signinAnswer(c.error, c.data), c.signedIn) << c.what;
    }
}

// The account comes from outside and ends up as a file name, so it must not lead out of the
// directory: "../x" keeps only "x", and ".." turns into 64 lower-case hex digits. Different
// accounts such as "a/" and "b/" must not end up sharing a file.
TEST(FaceRecognitionAnswerTest, AccountsBecomeSafeFileNames) {
    EXPECT_EQ(FaceRecognition::savedFaceName("张三"), "张三");
    EXPECT_EQ(FaceRecognition::savedFaceName("../x"), "x");
    const std::string hashed = FaceRecognition::savedFaceName("..");
    EXPECT_EQ(hashed.size(), 64u);
    EXPECT_EQ(hashed.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(FaceRecognition::savedFaceName("a/"), FaceRecognition::savedFaceName("b/"));
}

class FaceRecognitionTest : public testing::FaceScreenFixture {
protected:
    void SetUp() override {
        FaceScreenFixture::SetUp();
        // The reply is read when a request arrives, so a test can change m_reply between two runs.
        m_server.server().Post(R"(/rest/2\.0/face/v3/.*)",
                               [this](const httplib::Request&, httplib::Response& res) {
                                   res.set_content(m_reply, "application/json");
                               });
        ASSERT_TRUE(m_server.start());
        // The address is taken after the server has started, and must be set before a command
        // sends anything.
        NetAccessModel::setServiceHost(m_server.url(""));
    }

    // Runs a command's flow: the screen takes a face on the first frame.
    std::optional<std::string> run(const std::function<void(FaceRecognition::Answer)>& start) {
        sdk::FaceResult face;
        face.bestImage = {"QUJD"};
        sdk::IDLFaceDetectionManager::sharedInstance().script({{kOK, face}});
        // Shared with the callback, which may still be called after run has given up waiting and
        // returned.
        auto answer = std::make_shared<std::optional<std::string>>();
        start([answer](const std::string& text) { *answer = text; });
        // The screen must be fully up before the frame is shown. Afterwards one second of flash
        // and one transition pass before the face is handed on.
        m_clock->advance(ui::kTransitionDuration);
        showFrame(*frame());
        m_clock->advance(1.0 + ui::kTransitionDuration);
        // The reply comes over a real socket, which advancing the virtual clock does not hurry;
        // this waits for it, at most five seconds.
        m_clock->runUntil([&] { return answer->has_value(); }, 5s);
        return *answer;
    }

    support::LoopbackServer m_server;
    std::string m_reply = R"({"error_code":0,"error_msg":"SUCCESS"})";
};

TEST_F(FaceRecognitionTest, ARegisteredFaceIsKeptUnderTheAccountsSafeName) {
    EXPECT_EQ(run([](auto answer) { FaceRecognition::registerFace("../x", answer); }), "0,注册完毕!");
    EXPECT_TRUE(fnd::readFile(fnd::joinPath(fnd::Paths::caches(), "x")).ok());
    // The raw account name would have put the file one level above the caches directory.
    EXPECT_FALSE(fnd::readFile(fnd::joinPath(fnd::Paths::caches(), "../x")).ok());

    // When the service refuses the face, its code and message are passed on and no picture is kept
    // for the account.
    m_reply = R"({"error_code":223105,"error_msg":"face is already exist"})";
    EXPECT_EQ(run([](auto answer) { FaceRecognition::registerFace("y", answer); }),
              "223105,face is already exist");
    EXPECT_FALSE(fnd::readFile(fnd::joinPath(fnd::Paths::caches(), "y")).ok());
}

TEST_F(FaceRecognitionTest, LivenessAnswersTheCodeAndMessage) {
    // Status 36 ends in the same code and message as the liveness screen's time-out test.
    sdk::IDLFaceLivenessManager::sharedInstance().script({{36, {}}});
    auto answer = std::make_shared<std::optional<std::string>>();
    FaceRecognition::liveness([answer](const std::string& text) { *answer = text; });
    m_clock->advance(ui::kTransitionDuration);
    auto navigation = m_root->presentedViewController();
    ASSERT_TRUE(navigation);
    // The liveness screen is presented inside a navigation controller, not directly on the root.
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(navigation));
    showFrame(*frame());
    m_clock->advance(ui::kTransitionDuration);
    EXPECT_EQ(*answer, "-1,检测超时");
    EXPECT_FALSE(m_root->presentedViewController());
}

} // namespace
} // namespace portico

namespace portico {
namespace {

// The demo server answers the face paths from these files: the demo's face buttons succeed.
TEST(FaceRecognitionAnswerTest, TheDemoFixturesAnswerAsTheServiceDoes) {
    const std::string fixtures = std::string(PORTICO_SOURCE_DIR) + "/examples/demo/fixtures";
    // An unreadable file becomes no data, which the token and answer checks below then report as a
    // failure.
    const auto file = [&](const std::string& path) -> std::optional<std::string> {
        auto bytes = fnd::readFile(fixtures + path);
        return bytes.ok() ? std::optional<std::string>(*bytes) : std::nullopt;
    };
    const auto token = file("/oauth/2.0/token.json");
    ASSERT_TRUE(token);
    EXPECT_TRUE(fnd::textOf(fnd::Value::parse(*token), "access_token"));
    bool registered = false;
    EXPECT_EQ(FaceRecognition::registerAnswer(std::nullopt, file("/rest/2.0/face/v3/faceset/user/add.json"),
                                              &registered),
              "0,注册完毕!");
    // One file serves both sign-in and verification, so its score has to stay above 80 for both to
    // succeed.
    const auto search = file("/rest/2.0/face/v3/search.json");
    EXPECT_EQ(FaceRecognition::signinAnswer(std::nullopt, search), "0,SUCCESS");
    EXPECT_EQ(FaceRecognition::verifyAnswer(std::nullopt, search), "0,SUCCESS");
}

} // namespace
} // namespace portico
