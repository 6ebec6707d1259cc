#include "platform/webview/UserContentController.h"

#include "platform/foundation/Log.h"
#include "platform/webview/ScriptLiteral.h"

namespace portico::webview {

namespace {

const char* const kRelaySource = R"JS((function () {
  'use strict';
  var webkit = window.webkit;
  var handlers = webkit && webkit.messageHandlers;
  if (!handlers) return;
  function post(name, body, relayed) {
    var handler;
    try { handler = handlers[name]; } catch (e) { return false; }
    if (!handler || typeof handler.postMessage !== 'function') return false;
    var envelope = { body: body, origin: String(self.origin), top: self === top, relayed: relayed };
    // A file page's origin is opaque ("null"); its address says which file it is.
    if (location.protocol === 'file:') envelope.href = String(location.href);
    var text;
    try { text = JSON.stringify(envelope); } catch (e) { return false; }
    handler.postMessage(text);
    return true;
  }
  window.porticoPost = function (name, body) { return post(String(name), body, false); };
  document.addEventListener('portico-relay', function (event) {
    if (typeof event.detail !== 'string') return;
    event.preventDefault(); // tells the page side that the message was taken
    var message;
    try { message = JSON.parse(event.detail); } catch (e) { return; }
    if (!message || typeof message !== 'object' || typeof message.name !== 'string') return;
    try { post(message.name, message.body, true); } catch (e) {}
  }, true);
})();)JS";

// The page side. Scripts of different worlds run at document start in no fixed order, so a message
// sent before the private side listens is queued and sent again (in order) a moment later.
const char* const kPageRelaySource = R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__porticoRelay')) return;
  var queue = [];
  var tries = 0;
  function send(detail) {
    return !document.dispatchEvent(new CustomEvent('portico-relay', { detail: detail, cancelable: true }));
  }
  function flush() {
    while (queue.length) {
      if (!send(queue[0])) {
        if (++tries < 100) setTimeout(flush, 10); else queue = [];
        return;
      }
      queue.shift();
    }
  }
  Object.defineProperty(window, '__porticoRelay', {
    value: function (name, body) {
      var detail = JSON.stringify({ name: String(name), body: body });
      if (queue.length || !send(detail)) {
        queue.push(detail);
        if (queue.length === 1) { tries = 0; setTimeout(flush, 0); }
      }
    }
  });
})();)JS";

} // namespace

void UserContentController::addUserScript(UserScript script) {
    m_userScripts.push_back(std::move(script));
    changed();
}

void UserContentController::removeAllUserScripts() {
    if (m_userScripts.empty()) return;
    m_userScripts.clear();
    changed();
}

bool UserContentController::addScriptMessageHandler(ScriptMessageHandler handler, std::string name) {
    return add(std::move(handler), std::move(name), false);
}

bool UserContentController::addRelayedScriptMessageHandler(ScriptMessageHandler handler, std::string name) {
    return add(std::move(handler), std::move(name), true);
}

bool UserContentController::add(ScriptMessageHandler handler, std::string name, bool relayed) {
    if (name.empty() || m_handlers.count(name) || name.rfind("portico-", 0) == 0) {
        log::warn("webview", "script message handler name is empty, reserved or already taken: " + name);
        return false;
    }
    m_handlers.emplace(std::move(name), Handler{std::move(handler), relayed});
    changed();
    return true;
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) {
    if (m_handlers.erase(name)) changed();
}

void UserContentController::removeAllScriptMessageHandlers() {
    if (m_handlers.empty()) return;
    m_handlers.clear();
    changed();
}

std::vector<std::string> UserContentController::scriptMessageHandlerNames() const {
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const auto& entry : m_handlers)
        names.push_back(entry.first);
    return names;
}

std::string UserContentController::relayExpression(std::string_view handlerName,
                                                   std::string_view messageExpression) {
    // The handler name goes in as a string literal, so any name stays one literal.
    std::string out = "window.__porticoRelay(" + javaScriptStringLiteral(handlerName) + ",(";
    out += messageExpression;
    out += "))";
    return out;
}

const std::string& UserContentController::pageRelayScript() {
    static const std::string source = kPageRelaySource;
    return source;
}

const std::string& UserContentController::relayScript() {
    static const std::string source = kRelaySource;
    return source;
}

void UserContentController::dispatch(WebView* webView, const std::string& name,
                                     const fnd::Value& envelope) const {
    auto it = m_handlers.find(name);
    if (it == m_handlers.end()) return;
    if (!envelope.is_object()) {
        log::warn("webview", "script message without envelope dropped: " + name);
        return;
    }
    auto origin = envelope.find("origin");
    auto top = envelope.find("top");
    auto relayed = envelope.find("relayed");
    if (origin == envelope.end() || !origin->is_string() || top == envelope.end() || !top->is_boolean() ||
        relayed == envelope.end() || !relayed->is_boolean()) {
        log::warn("webview", "script message with a malformed envelope dropped: " + name);
        return;
    }
    if (relayed->get<bool>() && !it->second.relayed) {
        log::warn("webview", "page message to a private handler dropped: " + name);
        return;
    }
    ScriptMessage message;
    message.name = name;
    auto body = envelope.find("body");
    message.body = body == envelope.end() ? fnd::Value() : *body;
    message.frameOrigin = origin->get<std::string>();
    if (auto href = envelope.find("href"); href != envelope.end() && href->is_string())
        message.frameURL = href->get<std::string>();
    message.isMainFrame = top->get<bool>();
    message.webView = webView;
    // A copy: the handler may remove itself while it runs.
    ScriptMessageHandler handler = it->second.handler;
    if (handler) handler(message);
}

UserContentController::ObserverId UserContentController::addObserver(std::function<void()> changed) {
    ObserverId id = m_nextObserver++;
    m_observers.emplace(id, std::move(changed));
    return id;
}

void UserContentController::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

void UserContentController::changed() {
    std::vector<ObserverId> ids;
    for (const auto& entry : m_observers)
        ids.push_back(entry.first);
    for (ObserverId id : ids) {
        auto it = m_observers.find(id);
        if (it != m_observers.end() && it->second) {
            auto fn = it->second;
            fn();
        }
    }
}

} // namespace portico::webview
