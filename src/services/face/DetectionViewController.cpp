#include "services/face/DetectionViewController.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/ui/Animation.h"
#include "services/face/FaceStatusPrompts.h"

#include <utility>

namespace portico {

namespace {

constexpr double kFlashHalf = 0.5;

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
    // The face goes to the caller once the screen has closed: a page answering with the next face
    // command at once found the screen still up, and that command was lost. The block is held here,
    // not through the screen, so that it still reaches the caller, once, if the screen went first.
    auto done = std::exchange(completion, nullptr);
    auto deliver = [done, result, frame] {
        if (done) done(result, frame);
    };
    auto weak = weakSelf<DetectionViewController>();
    ui::animateSteps(
        kFlashHalf, ui::AnimationCurve::EaseInOut,
        [weak](double f) {
            if (auto self = weak.lock()) self->animaView->setAlpha(f);
        },
        [weak, deliver](bool) {
            ui::animateSteps(
                kFlashHalf, ui::AnimationCurve::EaseInOut,
                [weak](double f) {
                    if (auto self = weak.lock()) self->animaView->setAlpha(1 - f);
                },
                [weak, deliver](bool) {
                    auto self = weak.lock();
                    if (self && self->presenter())
                        self->closeThen(deliver);
                    else
                        deliver();
                });
        });
    singleActionSuccess(true);
    circleView->setConditionStatusFit(true);
}

} // namespace portico
