// What a command handler gets: one BridgeCall holding the body the page posted, the answer function,
// and the services of the web container the message came from (BridgeContainer).
//
// The web page container (PWKWebView) implements BridgeContainer, so the command table and the
// dispatcher know nothing of the web layer. To give handlers another operation of the container: add
// a pure virtual function to BridgeContainer and its body in PWKWebView.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeDeviceServices.h"
#include "bridge/BridgeFields.h"
#include "bridge/BridgePageBars.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::ui {
class ViewController;
}

namespace portico {

class BridgeContainer : public BridgePageBars, public BridgeDeviceServices {
public:
    ~BridgeContainer() override = default;

    // Calls the page function `function` with `text` as its one argument, later, in the frame that
    // called last (see JSSDKManager::callBackWebView): exactly that text, no answer for a name that is
    // not a plain identifier path, dropped when the page has left the customer's site.
    virtual void answerPage(const std::string& function, const std::string& text) = 0;

    // The container as long as it lives: results that arrive later check it and answer nothing once
    // it is gone.
    virtual std::weak_ptr<BridgeContainer> weakBridgeContainer() = 0;
    virtual BridgeFields& bridgeFields() = 0;

    // --- Windows and page ---
    // Opens the address in a new window on top / closes the top window (the one below reloads).
    virtual void openNewWindowWithUrl(const std::string& url) = 0;
    virtual void closeWindowWithRefresh(bool reload) = 0;
    // Local resource replacement on / off.
    virtual void wkRegisterScheme() = 0;
    virtual void wkUNRegisterScheme() = 0;
    // The current window's address ("" before any).
    virtual std::string currentUrl() = 0;
    // "NotReachable", "WiFi" or "2G,3G,4G网络".
    virtual std::string resultExistenceNetwork() = 0;
    // A short text over the container.
    virtual void showMessage(const std::string& text) = 0;
    // The controller that owns the container, or none.
    virtual std::shared_ptr<ui::ViewController> viewController() const = 0;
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
    // For results that come later: the container while it lives.
    std::weak_ptr<BridgeContainer> weakContainer() const { return m_container.weakBridgeContainer(); }

private:
    const fnd::Value& m_body;
    BridgeContainer& m_container;
};

// The handler of one command.
using BridgeHandler = std::function<void(BridgeCall& call)>;

} // namespace portico
