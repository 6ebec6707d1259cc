// The pure text parts of the bridge envelope.
#include "web/JSSDKManager.h"

#include "platform/webview/UserContentController.h"

namespace portico {

namespace {

bool isIdentifierStart(char c) {
    // Plain ASCII ranges, so the locale has no say and bytes of non-ASCII letters are refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

} // namespace

// One pass with a flag that is true wherever a path segment must begin: in "a.b" the dot sets it
// and "b" clears it.
bool JSSDKManager::isCallbackName(std::string_view name) {
    bool atStart = true;
    for (char c : name) {
        if (atStart) {
            if (!isIdentifierStart(c)) return false;
            atStart = false;
        } else if (c == '.') {
            atStart = true;
        } else if (!isIdentifierPart(c)) {
            return false;
        }
    }
    // Still at a start means the text was empty or ended in a dot, so "a." fails here; "a..b"
    // already failed at its second dot.
    return !atStart;
}

std::optional<std::string> JSSDKManager::answerScript(const webview::AnswerTarget& target,
                                                      std::string_view jsMathodName, std::string_view param) {
    if (!isCallbackName(jsMathodName)) return std::nullopt;
    return webview::UserContentController::answerScript(target, jsMathodName, param);
}

} // namespace portico
