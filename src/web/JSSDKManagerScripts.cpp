// The pure text parts of the bridge envelope.
#include "web/JSSDKManager.h"

#include "platform/webview/ScriptLiteral.h"

namespace portico {

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

} // namespace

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
    return !atStart;
}

std::optional<std::string> JSSDKManager::answerScript(std::string_view jsMathodName, std::string_view param) {
    if (!isCallbackName(jsMathodName)) return std::nullopt;
    const std::string name(jsMathodName);
    const std::string arg = webview::javaScriptStringLiteral(param);
    return "if(self.iframeOJB!=null){self.iframeOJB." + name + "(" + arg + ")}else{" + name + "(" + arg +
           ")}";
}

} // namespace portico
