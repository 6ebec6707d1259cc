#include "services/face/DetectionViewController.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/ui/Animation.h"
#include "services/face/FaceStatusPrompts.h"

namespace portico {

namespace {

constexpr double kFlashHalf = 0.5;
constexpr double kCompletionDelay = 1.0;

} // namespace

void DetectionViewController::viewDidLoad() {
    FaceBaseViewController::viewDidLoad();
    animaView = std::make_shared<ui::View>(view()->bounds());
    animaView->setBackgroundColor(ui::Color::whiteColor());
    animaView->setAlpha(0);
    animaView->setUserInteractionEnabled(false);
    view()->addSubview(animaView);
}

void DetectionViewController::viewWillAppear(bool animated) {
    FaceBaseViewController::viewWillAppear(animated);
    sdk::IDLFaceDetectionManager::sharedInstance().startInitial();
}

void DetectionViewController::viewDidDisappear(bool animated) {
    FaceBaseViewController::viewDidDisappear(animated);
    sdk::IDLFaceDetectionManager::sharedInstance().reset();
}

void DetectionViewController::onAppWillResignAction() {
    FaceBaseViewController::onAppWillResignAction();
    sdk::IDLFaceDetectionManager::sharedInstance().reset();
}

void DetectionViewController::faceProcesss(const ui::ImagePtr& image) {
    if (hasFinished) return;
    analyse(image);
}

void DetectionViewController::analyse(const ui::ImagePtr& image) {
    auto weak = weakSelf<DetectionViewController>();
    sdk::IDLFaceDetectionManager::sharedInstance().detectStratrgyWithImage(
        image, previewRect, detectRect, [weak, image](const sdk::FaceResult& result, unsigned status) {
            fnd::Scheduler::main().async([weak, image, result, status] {
                if (auto self = weak.lock()) self->handleStatus(result, status, image);
            });
        });
}

void DetectionViewController::reactToStatus(unsigned status) {
    using namespace sdk::face_status;
    if (const auto prompt = qualityPrompt(status)) {
        warningStatus(prompt->kind, prompt->text);
        singleActionSuccess(false);
    } else if (status >= kActionPrompt && status <= kActionDone) {
        warningStatus(RemindType::Plain, "验证失败");
    } else if (status == kDetectionTimeout) {
        dismissWithAlert("remind", "超时");
    }
    circleView->setConditionStatusFit(status == kGathering);
}

void DetectionViewController::handleStatus(const sdk::FaceResult& result, unsigned status,
                                           const ui::ImagePtr& frame) {
    if (status != sdk::face_status::kOK) return reactToStatus(status);
    if (hasFinished.exchange(true)) return; // a frame judged before the face was taken
    stopCapture();
    warningStatus(RemindType::Plain, "非常好");
    auto weak = weakSelf<DetectionViewController>();
    ui::animateSteps(
        kFlashHalf, ui::AnimationCurve::EaseInOut,
        [weak](double f) {
            if (auto self = weak.lock()) self->animaView->setAlpha(f);
        },
        [weak](bool) {
            ui::animateSteps(
                kFlashHalf, ui::AnimationCurve::EaseInOut,
                [weak](double f) {
                    if (auto self = weak.lock()) self->animaView->setAlpha(1 - f);
                },
                [weak](bool) {
                    if (auto self = weak.lock()) self->closeAction();
                });
        });
    // The caller's block is held here, not through the screen: the close may have taken the screen
    // away by the time the second is up, and the face must still reach the caller, once.
    if (auto done = completion) {
        completion = nullptr;
        fnd::Scheduler::main().after(kCompletionDelay, [done, result, frame] { done(result, frame); });
    }
    singleActionSuccess(true);
    circleView->setConditionStatusFit(true);
}

} // namespace portico
