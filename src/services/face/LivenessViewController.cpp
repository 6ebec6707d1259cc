/*
 * Passes camera frames to the shared liveness manager and turns the statuses it returns into
 * prompts, until a pass or a time-out ends the check. The action list must be set before the
 * screen appears, since appearing starts the manager. Statuses are handled on the main queue, and
 * finish() lets only the first final one through.
 */
#include "services/face/LivenessViewController.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/IDLFaceLivenessManager.h"
#include "services/face/FaceStatusPrompts.h"

namespace portico {

namespace {

// The prompts of statuses 20 to 26, by action code.
constexpr const char* kActionPrompts[] = {"眨眨眼",   "张张嘴",   "向右缓慢转头", "向左缓慢转头",
                                          "缓慢抬头", "缓慢低头", "摇摇头"};

} // namespace

void LivenessViewController::livenesswithList(const std::vector<int>& list, bool byOrder, int count) {
    // Kept as well as handed on, because onAppBecomeActive() has to configure the manager again
    // from these fields.
    livenessArray = list;
    order = byOrder;
    numberOfLiveness = count;
    sdk::IDLFaceLivenessManager::sharedInstance().livenesswithList(list, byOrder, count);
}

void LivenessViewController::viewWillAppear(bool animated) {
    FaceBaseViewController::viewWillAppear(animated);
    sdk::IDLFaceLivenessManager::sharedInstance().startInitial();
}

void LivenessViewController::viewDidDisappear(bool animated) {
    FaceBaseViewController::viewDidDisappear(animated);
    sdk::IDLFaceLivenessManager::sharedInstance().reset();
}

void LivenessViewController::onAppWillResignAction() {
    FaceBaseViewController::onAppWillResignAction();
    // Drops the manager's progress when the app loses focus, so a check is not continued halfway.
    sdk::IDLFaceLivenessManager::sharedInstance().reset();
}

void LivenessViewController::onAppBecomeActive() {
    FaceBaseViewController::onAppBecomeActive();
    sdk::IDLFaceLivenessManager::sharedInstance().livenesswithList(livenessArray, order, numberOfLiveness);
}

void LivenessViewController::faceProcesss(const ui::ImagePtr& image) {
    // Frames that arrive after the result no longer reach the manager.
    if (hasFinished) return;
    auto weak = weakSelf<LivenessViewController>();
    sdk::IDLFaceLivenessManager::sharedInstance().livenessStratrgyWithImage(
        image, previewRect, detectRect, [weak, image](const sdk::FaceResult& result, unsigned status) {
            // Moves the manager's result to the main queue, where the prompts may be changed; the
            // weak reference drops it if the screen has gone by then.
            fnd::Scheduler::main().async([weak, image, result, status] {
                if (auto self = weak.lock()) self->handleStatus(result, status, image);
            });
        });
}

// This three-argument form hides the base class's, so calls to the shorter one have to name
// FaceBaseViewController.
void LivenessViewController::warningStatus(RemindType kind, const std::string& warning, bool conditionMeet) {
    FaceBaseViewController::warningStatus(kind, warning);
    circleView->setConditionStatusFit(conditionMeet);
}

void LivenessViewController::handleStatus(const sdk::FaceResult& result, unsigned status,
                                          const ui::ImagePtr& frame) {
    using namespace sdk::face_status;
    if (status == kOK) return finish("0", "检测成功", true, result, frame);
    if (status == kLivenessTimeout) return finish("-1", "检测超时", false, result, frame);
    // Asked before the action range, so a status with an entry in the quality table never reaches
    // the branches below.
    if (const auto prompt = qualityPrompt(status)) {
        warningStatus(prompt->kind, prompt->text, false);
        singleActionSuccess(false);
    } else if (status >= kActionPrompt && status < kActionDone) {
        // The offset is the action code: status 22 is index 2, "向右缓慢转头". The table must have an
        // entry for each status below kActionDone.
        warningStatus(RemindType::Plain, kActionPrompts[status - kActionPrompt], true);
        singleActionSuccess(false);
    } else if (status == kActionDone) {
        warningStatus(RemindType::Plain, "非常好", true);
        singleActionSuccess(true);
    } else if (status >= kDetectionTimeout && status < kLivenessTimeout) {
        // Shows the failure without ending the check: `hasFinished` stays false and frames are
        // still analysed.
        FaceBaseViewController::warningStatus(RemindType::Plain, "验证失败");
    } else if (status == 37) {
        circleView->setConditionStatusFit(true);
    }
}

void LivenessViewController::finish(const char* code, const char* message, bool passed,
                                    const sdk::FaceResult& result, const ui::ImagePtr& frame) {
    // More than one final status may already be queued, so later ones are ignored here.
    if (m_reported) return;
    m_reported = true;
    hasFinished = true;
    // The blocks are held by the steps below, not through the screen, which the close takes away.
    auto done = std::exchange(completion, nullptr);
    // Taking the blocks out of the members also ensures that each can be used only once.
    auto report = std::exchange(mysecondblock, nullptr);
    const std::string answerCode = code, answerMessage = message;
    if (passed) {
        stopCapture();
        FaceBaseViewController::warningStatus(RemindType::Plain, "非常好");
        // Runs at once with the picture, while the code and message wait until the screen has
        // closed.
        if (done) done(result, frame);
        closeThen([report, answerCode, answerMessage] {
            if (report) report(answerCode, answerMessage);
        });
        circleView->setConditionStatusFit(true);
        singleActionSuccess(true);
        return;
    }
    // A time-out calls only the result block; `completion` is for a pass.
    closeThen([report, answerCode, answerMessage] {
        if (report) report(answerCode, answerMessage);
    });
}

} // namespace portico
