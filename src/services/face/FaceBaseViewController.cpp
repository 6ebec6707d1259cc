#include "services/face/FaceBaseViewController.h"

#include "platform/device/FilePicker.h"
#include "platform/foundation/Scheduler.h"
#include "platform/sdk/FaceSDKManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "services/face/FaceColors.h"
#include "services/face/ImageUtils.h"

namespace portico {

void applyFaceSDKSettings() {
    auto& sdk = sdk::FaceSDKManager::sharedInstance();
    sdk.setMinFaceSize(200);
    sdk.setCropFaceSizeWidth(400);
    sdk.setOccluThreshold(0.5f);
    sdk.setIllumThreshold(40);
    sdk.setBlurThreshold(0.7f);
    sdk.setEulurAngleThrPitch(10, 10, 10);
    sdk.setIsCheckQuality(true);
    sdk.setConditionTimeout(10.0);
    sdk.setNotFaceThreshold(0.6f);
    sdk.setMaxCropImageNum(1);
}

FaceBaseViewController::FaceBaseViewController() = default;

FaceBaseViewController::~FaceBaseViewController() {
    if (videoCapture) videoCapture->stopSession();
}

std::string FaceBaseViewController::cameraErrorMessage(device::CameraError error) {
    return error == device::CameraError::Denied ? "相机权限受限,请在设置中启用"
                                                : "出现未知错误，请检查相机设置";
}

void FaceBaseViewController::viewDidLoad() {
    videoCapture = std::make_shared<VideoCaptureDevice>();
    videoCapture->delegate = std::static_pointer_cast<FaceBaseViewController>(shared_from_this());
    buildLayout();
    auto weak = weakSelf<FaceBaseViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_resignObserver = center.addObserver(ui::kApplicationWillResignActiveNotification, [weak](const auto&) {
        if (auto self = weak.lock()) self->onAppWillResignAction();
    });
    m_activeObserver = center.addObserver(ui::kApplicationDidBecomeActiveNotification, [weak](const auto&) {
        if (auto self = weak.lock()) self->onAppBecomeActive();
    });
    applyFaceSDKSettings();
}

void FaceBaseViewController::buildLayout() {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double W = screen.width(), H = screen.height();
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());

    detectRect = ui::Rect(0.1 * W, 0.1 * H, 0.8 * W, 0.8 * H);
    displayImageView = std::make_shared<ui::ImageView>(detectRect);
    displayImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    displayImageView->setClipsToBounds(true);
    root->addSubview(displayImageView);

    coverImage = ImageUtils::getImageResourceForName("facecover");
    // Without its picture the cover keeps its design size: the circle still has its place.
    const bool hasCover = coverImage && coverImage->size().width > 0 && coverImage->size().height > 0;
    const ui::Size cover = hasCover ? coverImage->size() : kCoverDesignSize;
    circleRect = ImageUtils::convertRectFrom(kCoverWindow, cover, screen);
    const ui::Rect& C = circleRect;
    previewRect = ui::Rect(C.x() - C.width() * 0.25 * 0.5, C.y() - C.height() * 0.25 * 0.5 - 60,
                           C.width() / 0.8, C.height() / 0.8);
    const double f = C.width() / W;
    displayImageView->setFrame(ui::Rect(W * (1 - f) / 2, H * (1 - f) / 2, f * W, f * H));

    waterView = std::make_shared<AIPWaterView>(ui::Rect(C.x(), C.y() + C.height() - 60, C.width(), 60));
    root->addSubview(waterView);

    circleView = std::make_shared<CircleView>(screen);
    circleView->setCircleRect(C);
    circleView->drawRect();
    root->addSubview(circleView);

    auto coverView = std::make_shared<ui::ImageView>(screen);
    coverView->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverView->setClipsToBounds(true);
    coverView->setImage(coverImage);
    root->addSubview(coverView);

    successImage = std::make_shared<ui::ImageView>(ui::Rect(C.midX() - 28.5, C.minY() - 28.5, 57, 57));
    successImage->setImage(ImageUtils::getImageResourceForName("success"));
    successImage->setHidden(true);
    root->addSubview(successImage);

    auto close = ui::Button::create(ui::ButtonType::Custom, ui::Rect(20, 30, 30, 30));
    close->setImage(ImageUtils::getImageResourceForName("close"));
    close->setAccessibilityIdentifier("face.close");
    auto weak = weakSelf<FaceBaseViewController>();
    close->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->closeAction();
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(close);

    remindLabel = std::make_shared<ui::Label>(ui::Rect(0, C.y() - 70, W, 30));
    remindLabel->setTextAlignment(ui::TextAlignment::Center);
    remindLabel->setTextColor(faceOrange());
    remindLabel->setFont(ui::Font::boldSystemFont(22));
    root->addSubview(remindLabel);

    remindView = std::make_shared<RemindView>(ui::Rect((W - 200) / 2, remindLabel->frame().y(), 200, 45));
    remindView->build();
    remindView->setHidden(true);
    root->addSubview(remindView);

    remindDetailLabel = std::make_shared<ui::Label>(ui::Rect(0, C.maxY() + 20, W, 30));
    remindDetailLabel->setFont(ui::Font::systemFont(20));
    remindDetailLabel->setTextColor(ui::Color::redColor());
    remindDetailLabel->setTextAlignment(ui::TextAlignment::Center);
    remindDetailLabel->setText("建议略微抬头");
    root->addSubview(remindDetailLabel);
}

void FaceBaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    hasFinished = false;
    videoCapture->runningStatus = true;
    videoCapture->startSession();
    auto& screen = ui::Screen::mainScreen();
    brightness = screen.brightness();
    screen.setBrightness(1.0);
}

void FaceBaseViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    hasFinished = true;
    stopCapture();
    videoCapture->runningStatus = false;
    ui::Screen::mainScreen().setBrightness(brightness);
}

void FaceBaseViewController::captureOutputSampleBuffer(const ui::ImagePtr& image) {
    if (hasFinished) return;
    bool post = false;
    {
        std::lock_guard lock(m_frameLock);
        m_latestFrame = image;
        post = !std::exchange(m_displayPending, true);
    }
    if (post) {
        auto weak = weakSelf<FaceBaseViewController>();
        fnd::Scheduler::main().async([weak] {
            if (auto self = weak.lock()) self->showLatestFrame();
        });
    }
    faceProcesss(image);
}

void FaceBaseViewController::showLatestFrame() {
    ui::ImagePtr frame;
    {
        std::lock_guard lock(m_frameLock);
        frame = std::move(m_latestFrame);
        m_displayPending = false;
    }
    if (frame && !hasFinished) displayImageView->setImage(frame);
}

void FaceBaseViewController::faceProcesss(const ui::ImagePtr&) {}

std::shared_ptr<ui::ViewController> FaceBaseViewController::presenter() {
    std::shared_ptr<ui::ViewController> found;
    for (auto c = shared_from_this(); c && !found; c = c->parentViewController())
        found = c->presentingViewController();
    return found;
}

void FaceBaseViewController::dismissWithAlert(const std::string& title, const std::string& message) {
    auto presenter = this->presenter();
    dismissViewController(ui::Animated::Yes, [presenter, title, message] {
        if (!presenter) return;
        auto alert = ui::AlertController::create(title, message);
        alert->addAction(ui::AlertAction::create("知道啦", ui::AlertActionStyle::Cancel));
        presenter->presentViewController(alert, ui::Animated::Yes);
    });
}

void FaceBaseViewController::captureError(device::CameraError error) {
    const std::string message = cameraErrorMessage(error);
    auto weak = weakSelf<FaceBaseViewController>();
    // No camera at all: the user may pick a picture or a video to show in its place; cancelling the
    // choice is the camera's error.
    if (error == device::CameraError::NoCamera && !m_offeredFile && videoCapture &&
        !videoCapture->usesFile()) {
        m_offeredFile = true;
        device::FilePicker::pick({"", {"image/*", "video/*"}},
                                 [weak, error](std::optional<std::string> path) {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     if (!path) return self->captureError(error);
                                     self->videoCapture->stopSession();
                                     self->videoCapture->useFile(*path);
                                     self->videoCapture->startSession();
                                 });
        return;
    }
    fnd::Scheduler::main().async([weak, message] {
        if (auto self = weak.lock()) self->dismissWithAlert("", message);
    });
}

void FaceBaseViewController::warningStatus(RemindType kind, const std::string& warning) {
    auto weak = weakSelf<FaceBaseViewController>();
    fnd::Scheduler::main().async([weak, kind, warning] {
        auto self = weak.lock();
        if (!self) return;
        switch (kind) {
        case RemindType::Pose:
            self->remindLabel->setHidden(true);
            self->remindView->setHidden(false);
            self->remindDetailLabel->setHidden(false);
            self->remindDetailLabel->setText(warning);
            break;
        case RemindType::Occlusion:
            self->remindLabel->setHidden(false);
            self->remindLabel->setText("脸部有遮挡");
            self->remindView->setHidden(true);
            self->remindDetailLabel->setHidden(false);
            self->remindDetailLabel->setText(warning);
            break;
        default:
            self->remindLabel->setHidden(false);
            self->remindLabel->setText(warning);
            self->remindView->setHidden(true);
            self->remindDetailLabel->setHidden(true);
            break;
        }
    });
}

void FaceBaseViewController::singleActionSuccess(bool success) {
    auto weak = weakSelf<FaceBaseViewController>();
    fnd::Scheduler::main().async([weak, success] {
        if (auto self = weak.lock()) self->successImage->setHidden(!success);
    });
}

void FaceBaseViewController::startAnimation() {
    auto weak = weakSelf<FaceBaseViewController>();
    fnd::Scheduler::main().async([weak] {
        if (auto self = weak.lock()) {
            self->waterView->setHidden(false);
            self->waterView->startAnimation();
        }
    });
}

void FaceBaseViewController::stopAnimation() {
    auto weak = weakSelf<FaceBaseViewController>();
    fnd::Scheduler::main().async([weak] {
        if (auto self = weak.lock()) {
            self->waterView->setHidden(true);
            self->waterView->stopAnimation();
        }
    });
}

void FaceBaseViewController::startCapture() {
    videoCapture->delegate = std::static_pointer_cast<FaceBaseViewController>(shared_from_this());
    videoCapture->startSession();
}

void FaceBaseViewController::stopCapture() {
    videoCapture->stopSession();
    videoCapture->delegate.reset();
}

void FaceBaseViewController::closeAction() {
    closeThen({});
}

void FaceBaseViewController::closeThen(ui::Completion done) {
    hasFinished = true;
    videoCapture->runningStatus = false;
    dismissViewController(ui::Animated::Yes, std::move(done));
}

void FaceBaseViewController::onAppWillResignAction() {
    hasFinished = true;
}

void FaceBaseViewController::onAppBecomeActive() {
    hasFinished = false;
}

} // namespace portico
