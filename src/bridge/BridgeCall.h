// What a command gets: one BridgeCall holding the body the page posted, the answer function, and
// the few services that only the web container the message came from can give (BridgeContainer).
//
// A command does its own work with the folders below it; the container only contains: it answers
// the page, opens and closes its windows, switches the local-resource routing, knows its current
// address, its view and its owning screen, shows a short message, and passes the bar changes on to
// its screen (BridgePageBars). State a command keeps between calls lives in the container's
// BridgeFields. The web page container (PWKWebView) implements BridgeContainer, so the command
// table, the dispatcher and the commands know nothing of the web layer's implementation.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeFields.h"
#include "bridge/BridgePageBars.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::ui {
class View;
class ViewController;
} // namespace portico::ui

namespace portico {

class BridgeContainer : public BridgePageBars {
public:
    ~BridgeContainer() override = default;

    // Calls the page function `function` with `text` as its one argument in the frame that called
    // last (see JSSDKManager::callBackWebView): exactly that text, at once on the main queue (later on
    // it when called from another thread); no answer for a name that is not a plain identifier path,
    // dropped when the page has left the customer's site.
    virtual void answerPage(const std::string& function, const std::string& text) = 0;

    // The container as long as it lives: results that arrive later check it and answer nothing once
    // it is gone.
    virtual std::weak_ptr<BridgeContainer> weakBridgeContainer() = 0;
    // What the commands keep per container.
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
    // A short text over the container.
    virtual void showMessage(const std::string& text) = 0;
    // The container as a view: the window it shows in is where its alerts and indicators go.
    virtual ui::View& containerView() = 0;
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
    // For results that come later: answers "callbackMethod" while the container lives, nothing
    // after it has gone.
    std::function<void(const std::string& text)> laterAnswer() const;

    BridgeContainer& container() const { return m_container; }
    BridgeFields& fields() const { return m_container.bridgeFields(); }
    // For results that come later: the container while it lives.
    std::weak_ptr<BridgeContainer> weakContainer() const { return m_container.weakBridgeContainer(); }

private:
    const fnd::Value& m_body;
    BridgeContainer& m_container;
};

// The handler of one command.
using BridgeHandler = std::function<void(BridgeCall& call)>;

} // namespace portico
