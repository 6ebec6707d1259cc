/*
 * Turns a face command of the page into a screen, a cloud request and one line of text. The three
 * commands that use the cloud go through detect(), which hands over a Base64 picture, and their
 * request callbacks pass the error and body to an answer function. Each of those filters the body
 * through verdict() before reading any field, then chooses between the service's own words and a
 * text made here. The liveness check sends nothing from here and joins the code and message its
 * screen reports. No state is kept between commands: the account and the answer block travel
 * inside the closures.
 */
#include "services/face/FaceRecognition.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/face/DetectionViewController.h"
#include "services/face/LivenessViewController.h"
#include "services/face/LivingConfigModel.h"
#include "services/face/NetAccessModel.h"

#include <openssl/evp.h>

#include <cstdio>

namespace portico {

namespace {

// The comparison is strictly greater, so exactly 80 is refused. FaceSigninViewController has a
// limit of its own with the same value; change both together.
constexpr float kPassingScore = 80.0f;
constexpr const char* kNull = "(null)";

std::shared_ptr<ui::ViewController> keyRoot() {
    auto window = ui::Application::sharedApplication().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// Expects a reply that has passed verdict(), so the code is present. A missing message still
// leaves two parts around the comma: code 17 alone gives "17,(null)".
std::string joined(const fnd::Value& reply) {
    const fnd::Value* message = fnd::find(reply, "error_msg");
    return fnd::describe(reply.value("error_code", fnd::Value())) + "," +
           (message ? fnd::describe(*message) : std::string(kNull));
}

// The reply as JSON when it carries a numeric "error_code"; nothing otherwise.
std::optional<fnd::Value> verdict(const std::optional<fnd::Error>& error,
                                  const FaceRecognition::Reply& data) {
    (void)error; // a failed request may still bring the service's JSON
    if (!data) return std::nullopt;
    fnd::Value reply = fnd::Value::parse(*data, nullptr, false);
    const fnd::Value* code = fnd::find(reply, "error_code");
    // A code sent as a string is refused like a missing one, which lets the callers read it as a
    // number without checking again.
    if (!code || !code->is_number()) return std::nullopt;
    return reply;
}

std::string nullAnswer() {
    return std::string(kNull) + "," + kNull;
}

// The first match's score, when the search matched anyone.
std::optional<float> firstScore(const fnd::Value& reply) {
    const fnd::Value* result = fnd::find(reply, "result");
    const fnd::Value* users = result ? fnd::find(*result, "user_list") : nullptr;
    // A missing result, a missing list and an empty list all count as nobody matched.
    if (!users || !users->is_array() || users->empty()) return std::nullopt;
    const fnd::Value* score = fnd::find(users->front(), "score");
    // A match without a score counts as 0, not as no match, so a sign-in then answers with a
    // failed match instead of staying silent.
    return score ? static_cast<float>(fnd::floatValue(*score)) : 0.0f;
}

// The number is rounded to one decimal, so a refused 79.96 reads "(80.0)". The fixed text takes 29
// bytes in UTF-8 and the longest finite float 42, which fits the buffer.
std::string failedMatch(float score) {
    char text[96];
    std::snprintf(text, sizeof text, "-2,识别失败，请重试(%0.1f)", score);
    return text;
}

// Writes each digest byte as two digits, high half first, so 0x3f becomes "3f" and the whole name
// has 64 characters.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "face";
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// Shows the detection screen; `taken` gets the last best picture and the frame, when there is one.
void detect(
    std::function<void(const std::string& picture, const ui::ImagePtr& frame, const ui::ImagePtr& crop)>
        taken) {
    auto root = keyRoot();
    if (!root) {
        log::info("face", "no window to show the face screen on");
        return;
    }
    auto screen = std::make_shared<DetectionViewController>();
    // Set before the screen is presented, so no result can arrive without a receiver.
    screen->completion = [taken](const sdk::FaceResult& result, const ui::ImagePtr& frame) {
        if (result.bestImage.empty()) return;
        taken(result.bestImage.back(), frame, result.cropImage);
    };
    root->presentViewController(screen, ui::Animated::Yes);
}

} // namespace

// Hashing gives an account without a usable base name a fixed-length name of plain hexadecimal
// digits, and the same account leads to the same file again.
std::string FaceRecognition::savedFaceName(const std::string& account) {
    if (auto base = fnd::safeBaseName(account)) return *base;
    return sha256Hex(account);
}

std::string FaceRecognition::registerAnswer(const std::optional<fnd::Error>& error, const Reply& data,
                                            bool* registered) {
    // Cleared first so that the early returns below leave a defined value; the pointer may be
    // null.
    if (registered) *registered = false;
    const auto reply = verdict(error, data);
    if (!reply) return nullAnswer();
    // The flag is raised only here, when the request succeeded and the service's code is 0,
    // because registerFace() saves the frame on the strength of it.
    if (!error && fnd::intValue((*reply)["error_code"]) == 0) {
        log::debug("face", "a face was registered");
        if (registered) *registered = true;
        return "0,注册完毕!";
    }
    return joined(*reply);
}

std::optional<std::string> FaceRecognition::signinAnswer(const std::optional<fnd::Error>& error,
                                                         const Reply& data) {
    const auto reply = verdict(error, data);
    if (!reply) return nullAnswer();
    // Checked before the score: a refusal without a user list would otherwise look like a search
    // that matched nobody and give no answer.
    if (error || fnd::intValue((*reply)["error_code"]) != 0) return joined(*reply);
    const auto score = firstScore(*reply);
    if (!score) return std::nullopt;
    // With code 0, a score of 92.3 passes on the service's code and message, while 80.0 gives
    // "-2,识别失败，请重试(80.0)".
    return *score > kPassingScore ? joined(*reply) : failedMatch(*score);
}

std::string FaceRecognition::verifyAnswer(const std::optional<fnd::Error>& error, const Reply& data) {
    const auto reply = verdict(error, data);
    if (!reply) return nullAnswer();
    if (error || fnd::intValue((*reply)["error_code"]) != 0) return joined(*reply);
    // Unlike the sign-in, an empty match list becomes score 0 here and answers "-2,识别失败，请重试(0.0)".
    const float score = firstScore(*reply).value_or(0.0f);
    return score > kPassingScore ? joined(*reply) : failedMatch(score);
}

void FaceRecognition::registerFace(const std::string& account, Answer answer) {
    detect([account, answer](const std::string& picture, const ui::ImagePtr& frame, const ui::ImagePtr&) {
        NetAccessModel::sharedInstance().registerFaceWithImageBaseString(
            picture, account, [account, answer, frame](const auto& error, const auto& data) {
                bool registered = false;
                answer(registerAnswer(error, data, &registered));
                // The page gets its answer before the file is written. A registration without a
                // frame still succeeds but leaves no picture behind.
                if (registered && frame) ImageIOSave::writeImage(*frame, savedFaceName(account));
            });
    });
}

void FaceRecognition::detectLogin(Answer answer) {
    detect([answer](const std::string& picture, const ui::ImagePtr&, const ui::ImagePtr&) {
        NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
            picture, std::nullopt, [answer](const auto& error, const auto& data) {
                // No text means nobody matched; the answer block is then not called at all.
                if (const auto text = signinAnswer(error, data)) answer(*text);
            });
    });
}

void FaceRecognition::verifyAccount(const std::string& account, Answer answer) {
    detect([account, answer](const std::string& picture, const ui::ImagePtr&, const ui::ImagePtr&) {
        NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
            picture, account,
            [answer](const auto& error, const auto& data) { answer(verifyAnswer(error, data)); });
    });
}

void FaceRecognition::liveness(Answer answer) {
    auto root = keyRoot();
    if (!root) {
        log::info("face", "no window to show the liveness screen on");
        return;
    }
    auto& model = LivingConfigModel::sharedInstance();
    auto screen = std::make_shared<LivenessViewController>();
    // Hands over the settings as they are now, before presenting, because the screen starts the
    // SDK's liveness manager when it is about to appear.
    screen->livenesswithList(model.liveActionArray, model.isByOrder, model.numOfLiveness);
    auto navigation = ui::NavigationController::create(screen);
    navigation->setNavigationBarHidden(true);
    root->presentViewController(navigation, ui::Animated::Yes);
    // Setting this after presenting is in time: the screen handles statuses in later main-queue
    // steps, which cannot run before this function returns.
    screen->mysecondblock = [answer](const std::string& code, const std::string& message) {
        answer(code + "," + message);
    };
}

} // namespace portico
