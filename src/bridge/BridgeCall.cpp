/*
 * Reads the callback name from the posted body and passes answers on to the container, at once or
 * later.
 */
#include "bridge/BridgeCall.h"

namespace portico {

std::string BridgeCall::callbackMethod() const {
    return fnd::textOf(m_body, "callbackMethod").value_or(std::string());
}

void BridgeCall::answer(const std::string& text) const {
    answerTo(callbackMethod(), text);
}

void BridgeCall::answerTo(const std::string& function, const std::string& text) const {
    m_container.answerPage(function, text);
}

std::function<void(const std::string&)> BridgeCall::laterAnswer() const {
    // The name is copied now because the call only refers to a body owned elsewhere, which may be
    // gone when the result arrives.
    return [weak = weakContainer(), function = callbackMethod()](const std::string& text) {
        if (auto container = weak.lock()) container->answerPage(function, text);
    };
}

} // namespace portico
