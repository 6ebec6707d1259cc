// The pure text parts of the bridge envelope.
#include "web/JSSDKManager.h"

#include "platform/foundation/Value.h"

namespace portico {

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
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

std::string JSSDKManager::javaScriptStringLiteral(std::string_view text) {
    std::string literal =
        fnd::Value(std::string(text)).dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
    replaceAll(literal, "\xE2\x80\xA8", "\\u2028");
    replaceAll(literal, "\xE2\x80\xA9", "\\u2029");
    replaceAll(literal, "</", "<\\/");
    return literal;
}

std::optional<std::string> JSSDKManager::answerScript(std::string_view jsMathodName, std::string_view param) {
    if (!isCallbackName(jsMathodName)) return std::nullopt;
    const std::string name(jsMathodName);
    const std::string arg = javaScriptStringLiteral(param);
    return "if(self.iframeOJB!=null){self.iframeOJB." + name + "(" + arg + ")}else{" + name + "(" + arg +
           ")}";
}

} // namespace portico
