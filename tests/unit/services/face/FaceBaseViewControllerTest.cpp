/*
 * Checks the face screen from its layout to its painted pixels, together with the camera device,
 * the circle and wave views and the picture helpers it relies on. Tests that need only the views
 * load them directly, while those that need the camera present the screen, which opens it.
 * Prompts, frames and animation changes are read after the clock has run its pending work. Opening
 * and closing also take transition time, so those tests advance the clock by kTransitionDuration
 * before they look at the result.
 */
#include "FaceScreenFixture.h"

#include "platform/device/testing/FakeFilePicker.h"
#include "platform/sdk/FaceSDKManager.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Screen.h"
#include "services/face/FaceImageHelpers.h"
#include "services/face/ImageUtils.h"

namespace portico {
namespace {

using testing::FaceScreenFixture;

class FaceBaseViewControllerTest : public FaceScreenFixture {};

TEST_F(FaceBaseViewControllerTest, LayoutFollowsTheScreenAndTheCoversWindow) {
    // The pass with pictures must come first, because the second replaces the main bundle. Every
    // frame has to be the same in both, so the layout cannot depend on a picture having loaded.
    for (const bool withPictures : {true, false}) {
        if (!withPictures) fnd::Bundle::setMain(PORTICO_SOURCE_DIR "/tests"); // no FaceSDK pictures there
        auto screen = std::make_shared<FaceBaseViewController>();
        screen->loadViewIfNeeded();
        // The detection area is centred on the 375-wide screen: 37.5 + 300 + 37.5.
        EXPECT_EQ(screen->detectRect.x(), 37.5);
        EXPECT_EQ(screen->detectRect.width(), 300);
        EXPECT_EQ(screen->circleRect, ui::Rect(62.5, 167, 250, 250)) << withPictures;
        // The preview is 1.25 times the circle's 250 and shares its centre line at x = 187.5, but
        // its centre lies 60 higher, at y = 232 against 292.
        EXPECT_EQ(screen->previewRect, ui::Rect(31.25, 75.75, 312.5, 312.5));
        // The badge is centred on the top edge of the circle: 138.5 + 28.5 = 167.
        EXPECT_EQ(screen->successImage->frame(), ui::Rect(159, 138.5, 57, 57));
        EXPECT_EQ(screen->remindLabel->frame(), ui::Rect(0, 97, 375, 30));
        EXPECT_EQ(screen->remindDetailLabel->frame(), ui::Rect(0, 437, 375, 30));
        // The wave fills the lowest 60 of the circle, ending at 357 + 60 = 417 = 167 + 250.
        EXPECT_EQ(screen->waterView->frame(), ui::Rect(62.5, 357, 250, 60));
        EXPECT_EQ(screen->successImage->image() != nullptr, withPictures);
    }
    EXPECT_EQ(sdk::FaceSDKManager::sharedInstance().settings().minFaceSize, 200);
}

TEST_F(FaceBaseViewControllerTest, PromptKindsPickTheLines) {
    auto screen = std::make_shared<FaceBaseViewController>();
    screen->loadViewIfNeeded();
    struct Case {
        RemindType kind;
        bool main, badge, detail;
        std::string mainText, detailText;
    };
    // Pose swaps the main line for the badge and puts the prompt in the detail line. Occlusion
    // puts a fixed text in the main line and moves the prompt down. A value outside the enum
    // behaves like Plain. Texts listed for a hidden line are not compared.
    const std::vector<Case> cases = {
        {RemindType::Plain, true, false, false, "提示", "建议略微抬头"},
        {RemindType::Pose, false, true, true, "提示", "提示"},
        {RemindType::Occlusion, true, false, true, "脸部有遮挡", "提示"},
        {static_cast<RemindType>(7), true, false, false, "提示", "提示"},
    };
    for (const auto& c : cases) {
        // One screen serves every case, so each kind must also undo what the previous one showed.
        // Clearing the label makes sure that the text read below comes from this call.
        screen->remindLabel->setText("");
        screen->warningStatus(c.kind, "提示");
        m_clock->runPending();
        EXPECT_EQ(!screen->remindLabel->isHidden(), c.main) << int(c.kind);
        EXPECT_EQ(!screen->remindView->isHidden(), c.badge) << int(c.kind);
        EXPECT_EQ(!screen->remindDetailLabel->isHidden(), c.detail) << int(c.kind);
        if (c.main) {
            EXPECT_EQ(screen->remindLabel->text(), c.mainText);
        }
        if (c.detail) {
            EXPECT_EQ(screen->remindDetailLabel->text(), c.detailText);
        }
    }
}

TEST_F(FaceBaseViewControllerTest, ShownTheScreenRunsTheCameraAtFullBrightnessAndShowsTheNewestFrame) {
    // A value other than full brightness, so that closing the screen can be seen to restore it.
    ui::Screen::mainScreen().setBrightness(0.3);
    auto screen = std::make_shared<FaceBaseViewController>();
    present(screen);
    EXPECT_EQ(m_camera.opens(), 1);
    EXPECT_EQ(ui::Screen::mainScreen().brightness(), 1.0);

    screen->videoCapture->startSession(); // begun already: nothing
    EXPECT_EQ(m_camera.opens(), 1);

    // Both frames arrive before the queue runs. The view must end up with the second one itself,
    // compared by pointer.
    const auto first = frame(10, 10), newest = frame(20, 20);
    screen->captureOutputSampleBuffer(first);
    screen->captureOutputSampleBuffer(newest);
    m_clock->runPending();
    ASSERT_TRUE(screen->displayImageView->image());
    EXPECT_EQ(screen->displayImageView->image(), newest);

    screen->closeAction();
    // The camera and the brightness are checked once the closing transition is over.
    m_clock->advance(ui::kTransitionDuration);
    EXPECT_EQ(m_camera.running(), 0);
    EXPECT_EQ(ui::Screen::mainScreen().brightness(), 0.3);
    EXPECT_TRUE(screen->hasFinished);
}

TEST_F(FaceBaseViewControllerTest, AStoppedSessionStopsOnlyOnce) {
    auto capture = std::make_shared<VideoCaptureDevice>();
    // Stopping a session that never started must not close the camera, and neither must the second
    // stop below, so closes stay equal to opens.
    capture->stopSession();
    EXPECT_EQ(m_camera.closes(), 0);
    capture->startSession();
    capture->stopSession();
    capture->stopSession();
    EXPECT_EQ(m_camera.opens(), 1);
    EXPECT_EQ(m_camera.closes(), 1);
}

TEST_F(FaceBaseViewControllerTest, TheSameCircleStateRedrawsOnce) {
    auto circle = std::make_shared<CircleView>(ui::Rect(0, 0, 100, 100));
    circle->setCircleRect({10, 10, 80, 80});
    circle->setConditionStatusFit(true);
    // Repeating a state must not cost a redraw: the count is 1 after two equal calls, and only the
    // change to false raises it to 2.
    circle->setConditionStatusFit(true);
    m_clock->runPending();
    EXPECT_EQ(circle->redraws(), 1);
    circle->setConditionStatusFit(false);
    m_clock->runPending();
    EXPECT_EQ(circle->redraws(), 2);
}

TEST_F(FaceBaseViewControllerTest, ACameraThatCannotOpenClosesTheScreenWithItsAlert) {
    struct Case {
        device::CameraError error;
        std::string message;
    };
    // A refusal has its own message, while a missing camera gets the general one. No file picker
    // is installed in this test, so a missing camera leads straight to the alert.
    for (const Case& c : {Case{device::CameraError::Denied, "相机权限受限,请在设置中启用"},
                          Case{device::CameraError::NoCamera, "出现未知错误，请检查相机设置"}}) {
        m_camera.setOpenError(c.error);
        auto screen = std::make_shared<FaceBaseViewController>();
        present(screen);
        // Two transition lengths leave time for the screen to close and the alert to appear.
        m_clock->advance(ui::kTransitionDuration * 2);
        EXPECT_FALSE(m_root->presentedViewController() == screen);
        auto alert = ui::testing::lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title, "知道啦");
        // The alert is answered and given time to go, because the next pass presents its screen on
        // the same root.
        alert->tapAction(0u);
        m_clock->advance(ui::kTransitionDuration);
    }
}

// Without a camera the user may pick a picture or video to show instead; cancelling is the camera's error.
TEST_F(FaceBaseViewControllerTest, WithoutACameraAPickedFileStandsInForIt) {
    device::testing::FakeFilePicker picker;
    // The open error stays set for the whole test, so the camera that runs below can only come
    // from the picked file.
    m_camera.setOpenError(device::CameraError::NoCamera);
    auto screen = std::make_shared<FaceBaseViewController>();
    present(screen);
    m_clock->runPending();
    ASSERT_EQ(picker.requests().size(), 1u);
    EXPECT_EQ(picker.requests()[0].mimeTypes, (std::vector<std::string>{"image/*", "video/*"}));
    ASSERT_TRUE(picker.choose("/tmp/portrait.jpg"));
    m_clock->runPending();
    EXPECT_EQ(m_camera.files(), std::vector<std::string>{"/tmp/portrait.jpg"});
    EXPECT_EQ(m_camera.running(), 1);
    EXPECT_EQ(m_root->presentedViewController(), screen);
    EXPECT_FALSE(ui::testing::lastAlert());
    // The first screen is removed so that the root is free to present the second.
    m_root->dismissViewController(ui::Animated::No);

    auto again = std::make_shared<FaceBaseViewController>();
    present(again);
    m_clock->runPending();
    // The picker keeps its earlier request, so the second screen brings the count to two.
    ASSERT_EQ(picker.requests().size(), 2u);
    ASSERT_TRUE(picker.cancel());
    m_clock->advance(ui::kTransitionDuration * 2);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "出现未知错误，请检查相机设置");
}

TEST_F(FaceBaseViewControllerTest, TheWaveMovesOnEveryTick) {
    auto screen = std::make_shared<FaceBaseViewController>();
    screen->loadViewIfNeeded();
    screen->startAnimation();
    m_clock->runPending();
    ASSERT_TRUE(screen->waterView->isAnimating());
    // One tick of 1/60 s has to pass before there is an outline to keep for comparison.
    m_clock->advance(1.0 / 60);
    const auto first = screen->waterView->shapeLayer();
    ASSERT_EQ(first.size(), 250u + 3u); // start, one point per x, two bottom corners
    m_clock->advance(1.0 / 60);
    EXPECT_NE(screen->waterView->shapeLayer(), first);
    // Two ticks move the wave by 6, that is 3 a tick.
    EXPECT_EQ(screen->waterView->offset, 6);
    screen->stopAnimation();
    m_clock->runPending();
    EXPECT_FALSE(screen->waterView->isAnimating());
    EXPECT_TRUE(screen->waterView->isHidden());
}

TEST(FaceImageHelpersTest, PicturesAreCutInsideAndScaledToTheLimit) {
    struct Size {
        int w, h, fw, fh;
    };
    // The longer side is limited to 1280. 2000 x 1000 is scaled by 0.64 to 1280 x 640, while 900 x
    // 1280 sits exactly on the limit and keeps its size.
    for (const auto& s :
         {Size{1000, 800, 1000, 800}, Size{2000, 1000, 1280, 640}, Size{900, 1280, 900, 1280}}) {
        const auto out = resizedFix(ui::Image::filled({double(s.w), double(s.h)}, ui::Color::gray()));
        EXPECT_EQ(out->pixelWidth(), s.fw);
        EXPECT_EQ(out->pixelHeight(), s.fh);
    }
    const auto image = ui::Image::filled({100, 50}, ui::Color::gray());
    // The rectangle reaches past the 100 x 50 picture, so only the overlap is cut: 100 - 80 = 20
    // wide and 50 - 40 = 10 high. One entirely outside, as below, gives null.
    const auto part = subImageAtRect(*image, {80, 40, 50, 50});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 20);
    EXPECT_EQ(part->pixelHeight(), 10);
    EXPECT_FALSE(subImageAtRect(*image, {200, 0, 10, 10}));

    // A tall display on a wide picture: a full-height strip centred on the face, inside the picture.
    const auto wide = ui::Image::paintedWith({400, 100}, 1, [](cairo_t*) {});
    // The square display takes the full height of 100 and so a width of 100. Centred on the face
    // at 300 + 40 = 340, the strip runs from 290 to 390 and fits within 400.
    const auto strip = cropImageWithFaceLocation(*wide, {300, 10, 80, 80}, {100, 100});
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->pixelWidth(), 100);
    EXPECT_EQ(strip->pixelHeight(), 100);
    // A wide display on a tall picture: centred on y + h/2 (30 + 20 = 50 → from 25 to 75).
    const auto tall = ui::Image::filled({100, 400}, ui::Color::gray());
    // The display is twice as wide as high, so the full width of 100 gives a height of 50.
    const auto band = cropImageWithFaceLocation(*tall, {0, 30, 10, 40}, {200, 100});
    ASSERT_TRUE(band);
    EXPECT_EQ(band->pixelHeight(), 50);
    // The scale is 50 / 100 = 0.5, which makes the height 100 and leaves 25 over at the top and
    // the bottom. The point becomes 10 * 0.5 = 5 across and 10 * 0.5 - 25 = -20 down, so a result
    // can lie outside the target.
    EXPECT_EQ(ImageUtils::convertPointFrom({10, 10}, {100, 200}, {50, 50}), (ui::Point{5, -20}));
}

} // namespace
} // namespace portico

namespace portico {
namespace {

// What the user sees: the camera picture in the round window of the white cover, the circle's ring,
// the close button and the prompt.
TEST_F(FaceBaseViewControllerTest, TheScreenShowsTheCameraInTheRoundWindow) {
    auto screen = std::make_shared<FaceBaseViewController>();
    present(screen);
    // The frame is plain blue at 200 / 255, about 0.78, which clears the 0.7 limit below and
    // cannot be mistaken for the white cover.
    screen->captureOutputSampleBuffer(ui::Image::filled({640, 480}, ui::Color::rgb255(0, 0, 200)));
    screen->warningStatus(RemindType::Plain, "把脸移入框内");
    m_clock->runPending();
    const auto picture = ui::Painter::snapshot(*m_window, 1);
    ASSERT_TRUE(picture);
    // Setting PORTICO_KEEP_FACE_PNG to a path saves the snapshot there for viewing.
    if (const char* keep = std::getenv("PORTICO_KEEP_FACE_PNG")) picture->writePNG(keep);
    const ui::Rect& C = screen->circleRect;
    // The snapshot has scale 1, so view coordinates serve as pixel positions once cut to whole
    // numbers.
    const auto at = [&](double x, double y) { return picture->pixelAt(int(x), int(y)); };
    EXPECT_GT(at(C.midX(), C.midY()).blue, 0.7); // the camera through the window
    EXPECT_LT(at(C.midX(), C.midY()).red, 0.1);
    // x = 10 lies well left of the circle, which starts at 62.5. Pure white would sum to 3.
    const auto cover = at(10, C.midY());
    EXPECT_GT(cover.red + cover.green + cover.blue, 2.9); // the white cover around it
    const auto ring = at(C.midX(), C.minY() + 1);
    EXPECT_GT(ring.red, 0.9); // the ring: white, dashed orange over it
    // Pure white fails this, since 1 is not below 0.9 + 0.1, so the sampled point must carry some
    // of the orange.
    EXPECT_LT(ring.blue, 0.9 + 0.1 * ring.green);
}

} // namespace
} // namespace portico
