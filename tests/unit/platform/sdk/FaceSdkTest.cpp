/*
 * Checks face analysis, the judging of frames, and the detection and liveness managers, with one
 * real portrait and frames derived from it. The helpers detect() and live() push a frame through a
 * shared manager and hand back the status its callback received. The managers are singletons that
 * outlive a test, so a test puts them in a known state with startInitial() or script() before its
 * first frame. Time-outs are reached by advancing the virtual scheduler, and liveness actions are
 * imitated by moving landmark points instead of using more photos.
 */
#include "FaceTestImages.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/sdk/IDLFaceLivenessManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace portico::sdk {
namespace {

using namespace testing;
using namespace face_status;

class FaceSdkTest : public portico::testing::PorticoTest {
protected:
    // The base set-up runs first. A photo that cannot be read gives an empty frame, and the
    // assertion then stops the test here with the path instead of letting it fail later for an
    // unclear reason.
    void SetUp() override {
        PorticoTest::SetUp();
        m_portrait = portrait();
        ASSERT_FALSE(m_portrait.empty()) << kPortraitPath;
    }

    // Runs one frame through the detection manager; the status and result it reported.
    std::pair<unsigned, FaceResult> detect(const FacePixels& frame) {
        // 999 stays in place when the manager reports nothing. The callback writes to this local,
        // so a report counts only if it arrives before the call returns.
        std::pair<unsigned, FaceResult> out{999, {}};
        IDLFaceDetectionManager::sharedInstance().detectStratrgyWithImage(
            imageOf(frame), kPreviewRect, kDetectRect, [&out](const FaceResult& result, unsigned status) {
                out = {status, result};
            });
        return out;
    }
    unsigned live(const FacePixels& frame) {
        unsigned out = 999;
        IDLFaceLivenessManager::sharedInstance().livenessStratrgyWithImage(
            imageOf(frame), kPreviewRect, kDetectRect,
            [&out](const FaceResult&, unsigned status) { out = status; });
        return out;
    }

    // Built with the fixture, before SetUp runs, and advanced by the time-out tests in place of
    // waiting.
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    FacePixels m_portrait;
};

TEST_F(FaceSdkTest, ThePortraitHasOneFrontalFaceWithOpenEyesAndClosedMouth) {
    const auto face = FaceAnalyzer::shared().analyse(m_portrait);
    ASSERT_TRUE(face);
    // Positions are in pixels of the frame: the face spans about 149 to 380 across (149 + 231),
    // and the tolerances leave room for small differences in the detector.
    EXPECT_NEAR(face->face.x(), 149, 8);
    EXPECT_NEAR(face->face.y(), 100, 8);
    EXPECT_NEAR(face->face.width(), 231, 12);
    ASSERT_EQ(face->landmarks.size(), 68u);
    const FacePose pose = FaceAnalyzer::poseOf(face->landmarks);
    EXPECT_NEAR(pose.eyeAspect, 0.36, 0.04);
    EXPECT_LT(pose.mouthAspect, 0.1);
    EXPECT_LT(std::abs(pose.yaw), 10);
    EXPECT_LT(std::abs(pose.pitch), 10);
}

TEST_F(FaceSdkTest, FramesAreJudgedByPlaceSizeLightAndPose) {
    struct Case {
        const char* what;
        FacePixels frame;
        unsigned status;
    };
    // Each frame changes one property of the portrait. Halving keeps the face's share of the
    // picture, yet the result is too far, so share alone does not decide. At 0.3 of the light a
    // face is still found and called too dark; at 0 the frame is black and no face is found.
    const std::vector<Case> cases = {
        {"frontal", m_portrait, kOK},
        {"mirrored", mirrored(m_portrait), kOK},
        {"halved", halved(m_portrait), kTooFar},
        {"darkened", scaledLight(m_portrait, 0.3), kTooDark},
        {"turned a quarter", turnedQuarter(m_portrait), kNoFace},
        {"blank", scaledLight(m_portrait, 0), kNoFace},
    };
    const FaceSettings settings;
    for (const auto& c : cases) {
        const auto face = FaceAnalyzer::shared().analyse(c.frame);
        const ui::Size size{double(c.frame.width), double(c.frame.height)};
        EXPECT_EQ(judgeFace(face, size, kPreviewRect, kDetectRect, settings), c.status) << c.what;
    }
    // Shown outside the detection area: the same face in a preview that lies to its right.
    const auto face = FaceAnalyzer::shared().analyse(m_portrait);
    // The shift moves the preview's left edge from 31.25 to 231.25 and its right edge to 543.75,
    // while the detection area ends at 337.5, so the face reaches beyond it.
    EXPECT_EQ(judgeFace(face, {512, 600}, kPreviewRect.offsetBy(200, 0), kDetectRect, settings), kOutOfArea);
}

// The good frames must follow one another: the first is lost to the dark frame, and the third
// after it completes the count.
TEST_F(FaceSdkTest, ThreeGoodFramesTakeTheFace) {
    IDLFaceDetectionManager::sharedInstance().startInitial();
    EXPECT_EQ(detect(m_portrait).first, kGathering);
    EXPECT_EQ(detect(scaledLight(m_portrait, 0.3)).first, kTooDark); // starts the count again
    EXPECT_EQ(detect(m_portrait).first, kGathering);
    EXPECT_EQ(detect(m_portrait).first, kGathering);
    const auto [status, result] = detect(m_portrait);
    ASSERT_EQ(status, kOK);
    ASSERT_EQ(result.bestImage.size(), 1u);
    // The picture travels as base64 text, so it is decoded twice, from text to bytes and from
    // bytes to an image, before its width can be checked.
    const auto jpeg = fnd::base64Decode(result.bestImage.back());
    ASSERT_TRUE(jpeg);
    const auto picture = ui::Image::fromData(*jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 400);
    EXPECT_EQ(result.landMarks.size(), 68u);
    ASSERT_TRUE(result.cropImage);
    EXPECT_EQ(result.cropImage->pixelWidth(), 400);
}

TEST_F(FaceSdkTest, NoFaceWithinTheConditionTimeOutIsATimeOut) {
    FaceSDKManager::sharedInstance().setConditionTimeout(10.0);
    IDLFaceDetectionManager::sharedInstance().startInitial();
    const FacePixels blank = scaledLight(m_portrait, 0);
    EXPECT_EQ(detect(blank).first, kNoFace);
    m_scheduler->advance(9.9);
    EXPECT_EQ(detect(blank).first, kNoFace);
    m_scheduler->advance(0.1);
    EXPECT_EQ(detect(blank).first, kDetectionTimeout);
    EXPECT_EQ(detect(blank).first, kNoFace); // the next window starts
}

// Landmarks of the portrait, changed as a face that does the action would change them.
std::vector<ui::Point> eyesShut(std::vector<ui::Point> p) {
    // Each pair is an upper and a lower lid point; both move to the height midway between them, so
    // 10 and 20 both become 15 and the eye has no opening left.
    for (auto [upper, lower] : {std::pair{37, 41}, {38, 40}, {43, 47}, {44, 46}})
        p[upper].y = p[lower].y = (p[upper].y + p[lower].y) / 2;
    return p;
}
std::vector<ui::Point> lipsApart(std::vector<ui::Point> p) {
    // The lower lip falls by 0.7 of the inner mouth's width, so the opening scales with the face:
    // a mouth 60 wide opens by 42.
    const double drop = (p[64].x - p[60].x) * 0.7;
    for (int i : {56, 57, 58, 65, 66, 67})
        p[i].y += drop;
    return p;
}
std::vector<ui::Point> turned(std::vector<ui::Point> p, double share) {
    // Places the nose tip (30) at a share of the way between the jaw's ends (0 and 16): with ends
    // at 100 and 300, a share of 0.1 gives 120, and 0.5 faces forward. Points 27 to 35 shift
    // together so the nose keeps its shape.
    const double x = p[0].x + share * (p[16].x - p[0].x);
    const double shift = x - p[30].x;
    for (int i = 27; i <= 35; ++i)
        p[i].x += shift;
    return p;
}

TEST_F(FaceSdkTest, LivenessFollowsTheActionsThroughTheLandmarks) {
    const auto face = FaceAnalyzer::shared().analyse(m_portrait);
    ASSERT_TRUE(face && face->landmarks.size() == 68u);
    const auto open = face->landmarks;
    struct Case {
        const char* what;
        std::vector<int> list;
        int count;
        std::vector<std::vector<ui::Point>> frames;
        // In these rows 20 + n prompts for action n, 27 marks an action as done, and 0 comes on
        // the frame after the last one.
        std::vector<unsigned> statuses;
    };
    // A blink counts when the eyes open again, not when they shut: open, shut, shut, open gives
    // 20, 20, 20, 27. The shake (6) needs both sides: the centred frame and the one at 0.1 still
    // give 26, and 0.9 completes it.
    const std::vector<Case> cases = {
        {"blink", {0}, 1, {open, eyesShut(open), eyesShut(open), open, open}, {20, 20, 20, 27, 0}},
        {"mouth after a blink",
         {0, 1},
         2,
         {open, eyesShut(open), open, open, lipsApart(open), open},
         {20, 20, 27, 21, 27, 0}},
        {"open eyes alone are no blink", {0}, 1, {open, open, open}, {20, 20, 20}},
        {"turns and a shake",
         {2, 3, 6},
         3,
         {turned(open, 0.9), turned(open, 0.1), turned(open, 0.5), turned(open, 0.1), turned(open, 0.9),
          open},
         {27, 27, 26, 26, 27, 0}},
        {"a count below the list asks the first", {1, 0}, 1, {lipsApart(open), open}, {27, 0}},
        {"nothing chosen asks a blink and a left turn",
         {},
         0,
         {eyesShut(open), open, open, turned(open, 0.1), open},
         {20, 27, 23, 27, 0}},
    };
    for (const auto& c : cases) {
        // A new tracker for each row, as progress through the actions is kept inside it.
        LivenessTracker tracker(c.list, false, c.count, 0);
        std::vector<unsigned> statuses;
        for (const auto& frame : c.frames)
            statuses.push_back(tracker.advance(kOK, FaceAnalyzer::poseOf(frame), 1, 10).status);
        EXPECT_EQ(statuses, c.statuses) << c.what;
    }
}

// Mirroring the photo halfway is not taken for an action, so the prompt stays and the two steps of
// 5 seconds add up to the limit of 10.
TEST_F(FaceSdkTest, AStillPhotoTimesTheLivenessOut) {
    FaceSDKManager::sharedInstance().setConditionTimeout(10.0);
    auto& liveness = IDLFaceLivenessManager::sharedInstance();
    liveness.livenesswithList({}, false, 0);
    liveness.startInitial();
    EXPECT_EQ(live(m_portrait), kActionPrompt);
    m_scheduler->advance(5);
    EXPECT_EQ(live(mirrored(m_portrait)), kActionPrompt);
    m_scheduler->advance(5);
    EXPECT_EQ(live(m_portrait), kLivenessTimeout);
}

TEST_F(FaceSdkTest, ScriptedStepsAreReplayedOnePerFrame) {
    FaceResult taken;
    taken.bestImage = {"QUJD"};
    // The frames sent are blank and would otherwise report no face, so the statuses seen can only
    // come from the script.
    IDLFaceDetectionManager::sharedInstance().script({{kGathering, {}}, {kOK, taken}});
    const FacePixels blank = scaledLight(m_portrait, 0);
    EXPECT_EQ(detect(blank).first, kGathering);
    const auto [status, result] = detect(blank);
    EXPECT_EQ(status, kOK);
    EXPECT_EQ(result.bestImage, taken.bestImage);
    EXPECT_EQ(detect(blank).first, 999u); // used up: nothing is reported
}

} // namespace
} // namespace portico::sdk
