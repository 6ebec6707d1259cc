// Face commands: register a face for an account, sign in by face, verify an account's face, and the
// action-liveness check. Each shows its screen over the application and answers the page once with a
// code and a message; the answer holds the container weakly, so a page that has gone hears nothing.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "services/face/FaceRecognition.h"

#include <algorithm>
#include <optional>

namespace portico::commands {

namespace {

// The page's account as it gave it; nothing when it is missing or holds only spaces (the command then
// does nothing). The spaces are removed only for that test: the name is registered as given.
std::optional<std::string> accountOf(BridgeCall& call) {
    std::string account = textOf(call.body(), "account");
    std::string bare = account;
    bare.erase(std::remove(bare.begin(), bare.end(), ' '), bare.end());
    if (bare.empty()) return std::nullopt;
    return account;
}

FaceRecognition::Answer answerOf(BridgeCall& call) {
    return [weak = call.weakContainer(), function = call.callbackMethod()](const std::string& text) {
        if (auto container = weak.lock()) container->answerPage(function, text);
    };
}

void faceRegister(BridgeCall& call) {
    if (const auto account = accountOf(call)) FaceRecognition::registerFace(*account, answerOf(call));
}

void faceDetectLogin(BridgeCall& call) {
    FaceRecognition::detectLogin(answerOf(call));
}

void faceAccountVerify(BridgeCall& call) {
    if (const auto account = accountOf(call)) FaceRecognition::verifyAccount(*account, answerOf(call));
}

void faceLiveness(BridgeCall& call) {
    FaceRecognition::liveness(answerOf(call));
}

} // namespace

fnd::Status plugFace(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"FaceRegister", faceRegister},
                               {"FaceDetectLogin", faceDetectLogin},
                               {"FaceAccountVerify", faceAccountVerify},
                               {"FaceLiveness", faceLiveness},
                           });
}

} // namespace portico::commands
