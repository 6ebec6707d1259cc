/*
 * Runs a loop of capture, search and retry until a face is accepted. Frames are analysed until
 * handleStatus() sees a good one, which raises `isFinishing` and sends a single search.
 * searchAnswered() then either reports the match and closes the screen, leaving the flag up, or
 * shows the failure and lets retryLater() lower it. Every path that fails after the flag is raised
 * has to reach retryLater(), or no further frame would be analysed.
 */
#include "services/face/FaceSigninViewController.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/FaceSDKManager.h"
#include "platform/ui/ProgressHUD.h"
#include "services/face/FaceImageHelpers.h"
#include "services/face/NetAccessModel.h"

#include <algorithm>
#include <cstdio>

namespace portico {

namespace {

constexpr std::size_t kCropLandmark = 57;
constexpr double kCropSide = 200;
constexpr double kCropQuality = 0.8;
constexpr double kMessageSeconds = 1.5;
constexpr double kRetrySeconds = 2.0;
constexpr double kSuccessDelay = 1.0;
constexpr const char* kNetworkError = "网络请求错误";

// The format must hold exactly one floating-point conversion. Results longer than 127 bytes are
// cut off.
std::string formatted(const char* format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void FaceSigninViewController::viewDidLoad() {
    DetectionViewController::viewDidLoad();
    // Comes after the base class's set-up so that nothing set there replaces this value.
    sdk::FaceSDKManager::sharedInstance().setConditionTimeout(kConditionTimeout);
}

void FaceSigninViewController::faceProcesss(const ui::ImagePtr& image) {
    if (isFinishing) return;
    analyse(image);
}

std::optional<std::string> FaceSigninViewController::searchPicture(const sdk::FaceResult& result,
                                                                   const ui::ImagePtr& frame) {
    if (frame && result.landMarks.size() > kCropLandmark) {
        const double w = frame->pixelWidth(), h = frame->pixelHeight();
        // The shorter side keeps both upper bounds below from going negative, which std::clamp
        // needs. In a 720 × 1280 frame with the landmark at (400, 900) the side is 720, top is 540
        // (at most 560) and left is held at 0, so the square stays inside the frame.
        const double side = std::min(w, h);
        const ui::Point lip = result.landMarks[kCropLandmark];
        const double top = std::clamp(lip.y - side / 2, 0.0, h - side);
        const double left = std::clamp(lip.x - side / 2, 0.0, w - side);
        if (const auto square = subImageAtRect(*frame, {left, top, side, side})) {
            const auto small = resizedToSize(*square, {kCropSide, kCropSide});
            return base64EncodedString(dataWithCompress(*small, kCropQuality));
        }
    }
    // Also reached when the crop above yields nothing. The SDK's picture is passed on as it is,
    // without scaling or encoding.
    if (!result.bestImage.empty()) return result.bestImage.back();
    return std::nullopt;
}

std::optional<std::string> FaceSigninViewController::failureOf(const std::optional<fnd::Error>& error,
                                                               const std::optional<std::string>& data,
                                                               float* score, std::string* userInfo) {
    // A transport error ends here whatever the body says, whereas FaceRecognition's answers still
    // read the body.
    if (error) return kNetworkError;
    const fnd::Value answer = fnd::Value::parse(data.value_or(""), nullptr, false);
    const auto message = fnd::textOf(answer, "error_msg").value_or(kNetworkError);
    const fnd::Value* code = fnd::find(answer, "error_code");
    // A missing code is not taken as a refusal; the user list below decides then.
    if (code && fnd::intValue(*code) != 0) return message;
    const fnd::Value* resultPart = fnd::find(answer, "result");
    const fnd::Value* users = resultPart ? fnd::find(*resultPart, "user_list") : nullptr;
    if (!users || !users->is_array() || users->empty()) return message;
    const fnd::Value& first = users->front();
    const fnd::Value* scored = fnd::find(first, "score");
    const float value = scored ? static_cast<float>(fnd::floatValue(*scored)) : 0.0f;
    // Filled in before the limit is checked, so a low score is handed back too. Either pointer may
    // be null.
    if (score) *score = value;
    if (userInfo) *userInfo = fnd::textOf(first, "user_info").value_or("");
    if (value > kPassingScore) return std::nullopt;
    return formatted("识别失败，请重试(%0.1f)", value);
}

void FaceSigninViewController::handleStatus(const sdk::FaceResult& result, unsigned status,
                                            const ui::ImagePtr& frame) {
    if (status != sdk::face_status::kOK) return reactToStatus(status);
    // Tests and raises the flag in one step: if several good results are already under way, only
    // the first starts a search.
    if (isFinishing.exchange(true)) return;
    warningStatus(RemindType::Plain, "非常好");
    startAnimation();
    const auto picture = searchPicture(result, frame);
    if (!picture) {
        stopAnimation();
        return retryLater();
    }
    // The request does not keep a closed screen alive; an answer that comes after it has gone is
    // dropped.
    auto weak = weakSelf<FaceSigninViewController>();
    NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
        *picture, std::nullopt, [weak, frame](const auto& error, const auto& data) {
            if (auto self = weak.lock()) self->searchAnswered(error, data, frame);
        });
    // Marks the face as captured straight away, without waiting for the search.
    singleActionSuccess(true);
    circleView->setConditionStatusFit(true);
}

void FaceSigninViewController::searchAnswered(const std::optional<fnd::Error>& error,
                                              const std::optional<std::string>& data,
                                              const ui::ImagePtr& frame) {
    stopAnimation();
    float score = 0;
    std::string userInfo;
    if (const auto failure = failureOf(error, data, &score, &userInfo)) {
        showMessage(*failure);
        return retryLater();
    }
    // A score of 93.456 is shown as 93.46, below the candidate's user_info text.
    SigninResult result{frame, "识别成功", userInfo + formatted("\n\n相似度分值:%0.2f", score), 0};
    auto weak = weakSelf<FaceSigninViewController>();
    // `isFinishing` stays raised during this delay, so no second face is searched while the
    // success is pending.
    fnd::Scheduler::main().after(kSuccessDelay, [weak, result] {
        auto self = weak.lock();
        if (!self) return;
        if (self->signinCompletion) self->signinCompletion(result, "Login2Success");
        // The local strong reference keeps the screen alive through both calls, even if closing
        // gives up the last other one.
        self->closeAction();
        self->stopCapture();
    });
}

// The failure message hides after 1.5 seconds, so it has been gone for about half a second when
// analysis resumes.
void FaceSigninViewController::retryLater() {
    auto weak = weakSelf<FaceSigninViewController>();
    fnd::Scheduler::main().after(kRetrySeconds, [weak] {
        if (auto self = weak.lock()) self->isFinishing = false;
    });
}

void FaceSigninViewController::showMessage(const std::string& text) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), ui::Animated::Yes);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->label()->setText(text);
    hud->hideAnimated(ui::Animated::Yes, kMessageSeconds);
}

} // namespace portico
