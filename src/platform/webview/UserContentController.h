// The user scripts and script-message handlers of the web views that share one configuration.
// Main queue only.
//
// Script-message handlers live in the application's private script world (ContentWorld::Bridge):
//   - A user script of the bridge world posts with   porticoPost(name, body)
//     (a function that the relay script defines in that world; it returns false for unknown names).
//   - A page script (the page's own world) cannot see any handler. It can reach a handler that was
//     added with addRelayedScriptMessageHandler by calling, in any frame,
//         window.__porticoRelay("<handler name>", <message>)
//     which relayExpression() writes. The message must survive JSON.stringify. Underneath, the
//     page side dispatches on its document
//         new CustomEvent("portico-relay", {detail: JSON.stringify({name, body}), cancelable: true})
//     and the private side takes it (preventDefault); a message sent before the private side
//     listens is queued and sent again in order. Messages relayed to a handler that was added
//     without relay are dropped.
// In both cases the private side adds the true origin of the posting frame (self.origin), whether
// it is the top frame, and for a file page its address (location.href), and posts the whole envelope
// as one JSON text (an engine takes a text far faster than an object); the handler receives them in
// ScriptMessage. With them go a token naming the posting frame's document (known only to the private
// side) and the top page's origin as the engine reports it (location.ancestorOrigins), so that an
// answer can be sent to that frame alone (answerScript) and a message judged by the page that is
// really at the top, not by the address a load in progress has already given the web view. The
// page side calls the answered function when the private side dispatches "portico-answer" on its
// document. The engine installs the relay scripts (all frames, document start) before every other
// user script of their world.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/webview/ScriptMessage.h"
#include "platform/webview/UserScript.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace portico::webview {

class WebView;

class UserContentController {
public:
    static constexpr std::string_view kBridgeWorldName = "portico-bridge";
    static constexpr std::string_view kRelayEventName = "portico-relay";

    UserContentController() = default;
    UserContentController(const UserContentController&) = delete;
    UserContentController& operator=(const UserContentController&) = delete;

    // Scripts of the same injection time run in the order added. Changes apply to documents loaded
    // afterwards.
    void addUserScript(UserScript script);
    void removeAllUserScripts();
    const std::vector<UserScript>& userScripts() const { return m_userScripts; }

    // Registers a handler reachable from bridge-world user scripts only. False (and nothing changes)
    // when the name is empty, already taken or starts with "portico-" (the engine's own).
    bool addScriptMessageHandler(ScriptMessageHandler handler, std::string name);
    // Registers a handler that page scripts may also reach through the relay event (see above).
    bool addRelayedScriptMessageHandler(ScriptMessageHandler handler, std::string name);
    void removeScriptMessageHandlerForName(const std::string& name);
    void removeAllScriptMessageHandlers();
    std::vector<std::string> scriptMessageHandlerNames() const;
    bool hasScriptMessageHandler(const std::string& name) const { return m_handlers.count(name) != 0; }

    // A page-world script expression that relays `messageExpression` (a script expression, evaluated
    // once) to the handler `handlerName`.
    // The script, for the top frame's bridge world, that answers `target`: the top page must still have
    // the identity target.top, and the answer goes to the frame whose document holds target.frame
    // (through a message to the frames of target.origin), where the page world's function path
    // `function` is called with `text` exactly. The caller checks that `function` is an identifier
    // path.
    // When the top frame asked (target.page), the script is for the top frame's page world instead: it
    // checks the top page's identity by its location and calls the function only in the document
    // that asked; the common round trip then costs no more than a plain call.
    static std::string answerScript(const AnswerTarget& target, std::string_view function,
                                    std::string_view text);
    // Whether answerScript(target, ...) runs in the page world (else in the bridge world).
    static bool answersInPageWorld(const AnswerTarget& target);
    // How the private side names the document at `url`: its origin ("https://host:port"), or the
    // address itself for a file page or an address without an origin.
    static std::string identityOf(std::string_view url);

    static std::string relayExpression(std::string_view handlerName, std::string_view messageExpression);
    // The bridge-world relay script that every engine installs first.
    static const std::string& relayScript();
    // The page-world script defining window.__porticoRelay that every engine installs first.
    static const std::string& pageRelayScript();

    // --- For web views and engines ---
    // Delivers a message that arrived for `name`. `envelope` is what the relay posted:
    // {"body": ..., "origin": "...", "top": bool, "relayed": bool} and, from a file page,
    // "href": "file:...". Anything else is dropped.
    void dispatch(WebView* webView, const std::string& name, fnd::Value envelope) const;

    // Calls `changed` after every change of scripts or handler names, until removed.
    using ObserverId = std::uint64_t;
    ObserverId addObserver(std::function<void()> changed);
    void removeObserver(ObserverId id);

private:
    struct Handler {
        // Shared, so that a message keeps its handler alive while it runs without copying it.
        std::shared_ptr<const ScriptMessageHandler> handler;
        bool relayed = false;
    };
    bool add(ScriptMessageHandler handler, std::string name, bool relayed);
    void changed();

    std::vector<UserScript> m_userScripts;
    std::map<std::string, Handler> m_handlers;
    std::map<ObserverId, std::function<void()>> m_observers;
    ObserverId m_nextObserver = 1;
};

} // namespace portico::webview
