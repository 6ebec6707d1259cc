/*
 * Drives the detection, sign-in and liveness screens with scripted SDK statuses on a virtual
 * clock, and checks prompts, timing and reported results. A test loads its script into the SDK's
 * shared manager, presents a screen and pushes camera frames; each status shows up in labels, tick
 * and circle, and advancing the clock lets the closing transition end. Completions and result
 * blocks append to fixture vectors, so a test can tell a missing, early or repeated call. Scripts
 * and the shared liveness model must be set before the screen is presented. The two FaceSigninTest
 * cases call static helpers without a screen.
 */
#include "FaceScreenFixture.h"

#include "platform/foundation/Base64.h"
#include "platform/sdk/FaceSDKManager.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/sdk/IDLFaceLivenessManager.h"
#include "services/face/DetectionViewController.h"
#include "services/face/FaceSigninViewController.h"
#include "services/face/LivenessViewController.h"
#include "services/face/LivingConfigModel.h"
#include "services/face/LivingConfigViewController.h"

namespace portico {
namespace {

using testing::FaceScreenFixture;
using namespace sdk::face_status;

// Builds a result with two pictures and the given number of identical landmarks at (32, 24), the
// centre of the fixture's default 64 by 48 frame. The second picture is the one the sign-in helper
// returns when it makes no crop.
sdk::FaceResult taken(std::size_t landmarks = 68) {
    sdk::FaceResult result;
    result.bestImage = {"Zmlyc3Q=", "YmVzdA=="};
    result.landMarks.assign(landmarks, ui::Point{32, 24});
    return result;
}

class FaceDetectionScreensTest : public FaceScreenFixture {
protected:
    // Presents a detection screen whose completion counts; every frame replays the script.
    std::shared_ptr<DetectionViewController> presentDetection(std::vector<sdk::ScriptedFaceStep> script) {
        sdk::IDLFaceDetectionManager::sharedInstance().script(std::move(script));
        auto screen = std::make_shared<DetectionViewController>();
        // Time and screen state are captured inside the call, because both will have changed by
        // the time the test makes its assertions.
        screen->completion = [this](const sdk::FaceResult& result, const ui::ImagePtr& frame) {
            m_completions.push_back({m_clock->now(), result.bestImage, frame != nullptr,
                                     m_root->presentedViewController() != nullptr});
        };
        present(screen);
        return screen;
    }

    struct Completion {
        // Virtual clock time of the call, comparable with a now() taken earlier in the test.
        double at;
        std::vector<std::string> bestImage;
        bool frame;
        bool screenUp; // the screen was still shown when the face arrived
    };
    std::vector<Completion> m_completions;
};

TEST_F(FaceDetectionScreensTest, ATakenFaceFlashesClosesAndCompletesOnceTheScreenHasGone) {
    // The second taken face is there to be ignored: without it, the third frame could not show
    // that a finished screen takes no more results.
    auto screen = presentDetection({{kGathering, {}}, {kOK, taken()}, {kOK, taken()}});
    showFrame(*frame());
    EXPECT_TRUE(screen->circleView->conditionStatusFit());
    // Read just before the frame that carries the face; showFrame runs pending work without
    // advancing the clock, so this is the moment the one-second flash is measured from.
    const double takenAt = m_clock->now();
    showFrame(*frame());
    showFrame(*frame()); // the camera has stopped: no second face
    EXPECT_TRUE(screen->hasFinished);
    EXPECT_EQ(screen->remindLabel->text(), "非常好");
    EXPECT_FALSE(screen->successImage->isHidden());
    m_clock->advance(0.4);
    EXPECT_GT(screen->animaView->alpha(), 0.5); // the flash
    // 0.4 + 0.59 puts the clock at 0.99 s, still inside the flash; the next 0.01 s reaches 1.0 s,
    // where closing starts but the completion still has to wait for the transition.
    m_clock->advance(0.59);
    EXPECT_TRUE(m_completions.empty());
    m_clock->advance(0.01);
    EXPECT_TRUE(m_completions.empty()); // closing
    m_clock->advance(ui::kTransitionDuration + 0.05); // the flash ends on an animation frame
    ASSERT_EQ(m_completions.size(), 1u);
    EXPECT_NEAR(m_completions[0].at, takenAt + 1.0 + ui::kTransitionDuration, 0.05);
    EXPECT_FALSE(m_completions[0].screenUp); // a page's next face command can show its screen
    EXPECT_EQ(m_completions[0].bestImage, taken().bestImage);
    EXPECT_TRUE(m_completions[0].frame);
    EXPECT_FALSE(m_root->presentedViewController());
    // A long extra wait shows that no timer left over from the flash or the close completes a
    // second time.
    m_clock->advance(5);
    EXPECT_EQ(m_completions.size(), 1u);
}

TEST_F(FaceDetectionScreensTest, ATimeOutClosesTheScreenThenShowsTheAlert) {
    auto screen = presentDetection({{kDetectionTimeout, {}}});
    showFrame(*frame());
    // No alert may exist while the detection screen is still up. Two transition lengths then pass,
    // enough for the close to end before the alert is looked for.
    EXPECT_FALSE(ui::testing::lastAlert());
    m_clock->advance(ui::kTransitionDuration * 2);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "remind");
    EXPECT_EQ(alert->message(), "超时");
    EXPECT_EQ(alert->actions()[0]->title, "知道啦");
    // A time-out is told to the user by the alert alone; the completion is not called.
    EXPECT_TRUE(m_completions.empty());
}

TEST_F(FaceDetectionScreensTest, StatusesSetPromptsTickAndCircle) {
    struct Case {
        unsigned status;
        std::string text; // "" leaves the main line
        bool tick;        // after a tick was shown
        bool fit;
    };
    // Each case starts with an empty main line and a visible tick, so the row shows what the
    // status changes. Status 5 writes a prompt and hides the tick, while 7 leaves both as they
    // were; only 29 makes the circle fit.
    const std::vector<Case> cases = {
        {1, "", false, false}, // pose: the badge and the second line
        {5, "光线再亮些", false, false}, {7, "", true, false},
        {20, "验证失败", true, false},   {29, "", true, true},
        {31, "", true, false},
    };
    for (const auto& c : cases) {
        auto screen = presentDetection({{c.status, {}}});
        screen->remindLabel->setText("");
        screen->singleActionSuccess(true);
        showFrame(*frame());
        EXPECT_EQ(screen->remindLabel->text(), c.text) << c.status;
        EXPECT_EQ(!screen->successImage->isHidden(), c.tick) << c.status;
        EXPECT_EQ(screen->circleView->conditionStatusFit(), c.fit) << c.status;
        if (c.status == 1) {
            EXPECT_EQ(screen->remindDetailLabel->text(), "建议略微抬头");
        }
        // The screen has to be gone before the next round presents another one from the same root.
        screen->closeAction();
        m_clock->advance(ui::kTransitionDuration);
    }
}

// The boundary lies between 57 and 58 landmarks. With 57 the picture text comes back untouched;
// with 58 it is a new Base64 picture of 200 by 200 pixels, full size even though the landmark at
// (32, 24) is near the frame's top left corner.
TEST(FaceSigninTest, TheLowerLipCropsTheFrameWhenItWasPlaced) {
    const auto frame = ui::Image::filled({640, 480}, ui::Color::gray());
    EXPECT_EQ(FaceSigninViewController::searchPicture(taken(57), frame), "YmVzdA==");
    const auto crop = FaceSigninViewController::searchPicture(taken(58), frame);
    ASSERT_TRUE(crop);
    const auto jpeg = fnd::base64Decode(*crop);
    ASSERT_TRUE(jpeg);
    const auto picture = ui::Image::fromData(*jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 200);
    EXPECT_EQ(picture->pixelHeight(), 200);
    // A result without pictures or landmarks yields no value rather than an empty string, so a
    // caller can tell that there is nothing to send.
    sdk::FaceResult nothing;
    EXPECT_FALSE(FaceSigninViewController::searchPicture(nothing, frame));
}

// The limit is exclusive and is applied to the number, not to its text: 80.01 is accepted although
// it would print as 80.0, the same text the refused 80 gets. A missing score counts as 0, and an
// empty user list gives the same message as a failed request.
TEST(FaceSigninTest, SearchAnswersAcceptOnlyAScoreAbove80) {
    struct Case {
        const char* what;
        bool transportError;
        std::string body;
        // No value means the search was accepted.
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases = {
        {"80.01", false, R"({"error_code":0,"result":{"user_list":[{"score":80.01,"user_info":"a"}]}})",
         std::nullopt},
        {"80", false, R"({"error_code":0,"result":{"user_list":[{"score":80,"user_info":"a"}]}})",
         "识别失败，请重试(80.0)"},
        {"no score", false, R"({"error_code":0,"result":{"user_list":[{"user_info":"a"}]}})",
         "识别失败，请重试(0.0)"},
        {"network", true, "", "网络请求错误"},
        {"refused", false, R"({"error_code":222207,"error_msg":"match user is not found"})",
         "match user is not found"},
        {"empty list", false, R"({"error_code":0,"result":{"user_list":[]}})", "网络请求错误"},
    };
    for (const auto& c : cases) {
        std::optional<fnd::Error> error;
        if (c.transportError) error = fnd::Error{"NSURLErrorDomain", -1004, "refused"};
        float score = -1;
        std::string user;
        // A transport error comes without a body, matching what the network layer hands to its
        // callers on failure.
        const auto failure = FaceSigninViewController::failureOf(
            error, c.transportError ? std::nullopt : std::optional<std::string>(c.body), &score, &user);
        EXPECT_EQ(failure, c.failure) << c.what;
    }
}

TEST_F(FaceDetectionScreensTest, SigninWithoutAPictureSendsNothingAndTriesAgain) {
    // A taken face with an empty result: the status says success, but there is no picture to
    // search with.
    sdk::IDLFaceDetectionManager::sharedInstance().script({{kOK, {}}});
    auto screen = std::make_shared<FaceSigninViewController>();
    present(screen);
    // Presenting the screen writes its own time-out into the SDK's shared settings.
    EXPECT_EQ(sdk::FaceSDKManager::sharedInstance().settings().conditionTimeout, 1000.0);
    showFrame(*frame());
    EXPECT_TRUE(screen->isFinishing);
    // The screen stays in its finishing state for two seconds before it accepts another try: still
    // set at 1.9 s, cleared at 2.0 s.
    m_clock->advance(1.9);
    EXPECT_TRUE(screen->isFinishing);
    m_clock->advance(0.1);
    EXPECT_FALSE(screen->isFinishing);
}

class LivenessScreenTest : public FaceScreenFixture {
protected:
    // Copies the action list, order flag and count from the shared model at the time of the call,
    // so a test that wants other values must change the model first.
    std::shared_ptr<LivenessViewController> presentLiveness(std::vector<sdk::ScriptedFaceStep> script) {
        sdk::IDLFaceLivenessManager::sharedInstance().script(std::move(script));
        auto& model = LivingConfigModel::sharedInstance();
        auto screen = std::make_shared<LivenessViewController>();
        screen->livenesswithList(model.liveActionArray, model.isByOrder, model.numOfLiveness);
        screen->mysecondblock = [this](const std::string& code, const std::string& message) {
            // Joins code, message and whether a screen was still up into one string, so a single
            // comparison covers the content and the order of closing and reporting.
            m_results.push_back(code + "," + message +
                                (m_root->presentedViewController() ? " open" : " closed"));
        };
        present(screen);
        return screen;
    }
    std::vector<std::string> m_results;
};

TEST_F(LivenessScreenTest, ActionsPromptTickAndEndOnceAfterTheClose) {
    auto screen = presentLiveness({{20, {}}, {27, {}}, {kOK, taken()}, {kOK, taken()}});
    // An untouched model reaches the SDK as no actions, no fixed order and a count of 0.
    EXPECT_EQ(sdk::IDLFaceLivenessManager::sharedInstance().configuration(),
              (sdk::IDLFaceLivenessManager::Configuration{{}, false, 0}));
    showFrame(*frame());
    EXPECT_EQ(screen->remindLabel->text(), "眨眨眼");
    EXPECT_TRUE(screen->circleView->conditionStatusFit());
    showFrame(*frame());
    EXPECT_EQ(screen->remindLabel->text(), "非常好");
    EXPECT_FALSE(screen->successImage->isHidden());
    // Status 27 praises one completed action; the screen goes on until a face is taken.
    EXPECT_FALSE(screen->hasFinished);
    showFrame(*frame());
    showFrame(*frame());
    EXPECT_TRUE(m_results.empty());
    m_clock->advance(ui::kTransitionDuration);
    EXPECT_EQ(m_results, std::vector<std::string>{"0,检测成功 closed"});
}

TEST_F(LivenessScreenTest, ATimeOutClosesAndReportsOnce) {
    // Two time-outs are scripted and two frames shown, so a screen that went on listening would
    // report twice.
    presentLiveness({{kLivenessTimeout, {}}, {kLivenessTimeout, {}}});
    showFrame(*frame());
    showFrame(*frame());
    m_clock->advance(ui::kTransitionDuration);
    EXPECT_EQ(m_results, std::vector<std::string>{"-1,检测超时 closed"});
    // Unlike the detection screen, this one leaves telling the user to whoever receives the
    // result.
    EXPECT_FALSE(ui::testing::lastAlert());
}

TEST_F(LivenessScreenTest, LeavingTheApplicationPausesAndComingBackGivesTheActionsAgain) {
    auto& model = LivingConfigModel::sharedInstance();
    model.liveActionArray = {1, 3};
    model.numOfLiveness = 2;
    auto screen = presentLiveness({{20, {}}});
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(ui::kApplicationWillResignActiveNotification);
    EXPECT_TRUE(screen->hasFinished);
    // Wipes the SDK's configuration while the screen is paused, so the later check can pass only
    // if the screen hands over its actions again on return.
    sdk::IDLFaceLivenessManager::sharedInstance().livenesswithList({}, false, 0);
    showFrame(*frame());
    EXPECT_EQ(screen->remindLabel->text(), ""); // not analysed
    center.post(ui::kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(screen->hasFinished);
    EXPECT_EQ(sdk::IDLFaceLivenessManager::sharedInstance().configuration(),
              (sdk::IDLFaceLivenessManager::Configuration{{1, 3}, false, 2}));
    // The frame shown during the pause had no effect, so the scripted prompt appears only now.
    showFrame(*frame());
    EXPECT_EQ(screen->remindLabel->text(), "眨眨眼");
}

TEST_F(LivenessScreenTest, TheConfigurationScreenWritesTheModel) {
    auto& model = LivingConfigModel::sharedInstance();
    model.liveActionArray = {5};
    auto config = std::make_shared<LivingConfigViewController>();
    present(config);
    // Presenting the screen clears the earlier selection, here {5}.
    EXPECT_TRUE(model.liveActionArray.empty());
    // A toggle adds an action or takes it out again: 0 on, 1 on, 0 off leaves {1}.
    config->toggleAction(0);
    config->toggleAction(1);
    config->toggleAction(0);
    EXPECT_EQ(model.liveActionArray, std::vector<int>{1});
    // An entry of 9 is replaced by 3 in both the field and the model, 6 is kept, and text that is
    // not a number stays visible but stores 0.
    for (const auto& [typed, shown, stored] : {std::tuple{"9", "3", 3}, {"6", "6", 6}, {"x", "x", 0}}) {
        config->numTextField->setText(typed);
        config->textFieldDidEndEditing(*config->numTextField);
        EXPECT_EQ(config->numTextField->text(), shown);
        EXPECT_EQ(model.numOfLiveness, stored);
    }
    config->numTextField->setText("");
    config->textFieldDidEndEditing(*config->numTextField);
    EXPECT_EQ(model.numOfLiveness, 0);
    config->isByOrderAction(*config->orderButton);
    EXPECT_TRUE(model.isByOrder);
}

} // namespace
} // namespace portico
