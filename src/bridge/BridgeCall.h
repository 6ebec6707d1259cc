// What a command handler gets: one BridgeCall holding the body the page posted, the answer function,
// and the services of the web container the message came from (BridgeContainer).
//
// The web page container (PWKWebView) implements BridgeContainer, so the command table and the
// dispatcher know nothing of the web layer. To give handlers another operation of the container: add
// a pure virtual function to BridgeContainer and its body in PWKWebView.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace portico {

class BridgeContainer {
public:
    virtual ~BridgeContainer() = default;

    // Calls the page function `function` with `text` as its one argument, later, in the frame that
    // called last (see JSSDKManager::callBackWebView): exactly that text, no answer for a name that is
    // not a plain identifier path, dropped when the page has left the customer's site.
    virtual void answerPage(const std::string& function, const std::string& text) = 0;
};

class BridgeCall {
public:
    BridgeCall(const fnd::Value& body, BridgeContainer& container) : m_body(body), m_container(container) {}

    // The object the page posted (a dictionary with at least "methodName").
    const fnd::Value& body() const { return m_body; }
    // The body's "callbackMethod" as text; "" when there is none.
    std::string callbackMethod() const;

    // Answers the page function named by "callbackMethod".
    void answer(const std::string& text) const;
    // Answers another page function (one that an earlier command kept).
    void answerTo(const std::string& function, const std::string& text) const;

    BridgeContainer& container() const { return m_container; }

private:
    const fnd::Value& m_body;
    BridgeContainer& m_container;
};

// The handler of one command.
using BridgeHandler = std::function<void(BridgeCall& call)>;

} // namespace portico
