/*
 * Keeps the user scripts and message handlers that web views share, and carries page messages to
 * native handlers and answers back. A message starts in porticoPost or the page relay, is wrapped
 * in an envelope by the private script, and reaches its handler through dispatch, which checks the
 * envelope first. The tokens and origins that dispatch copies out let a later answer name the
 * document that asked. answerScript writes that answer as a script for one of two worlds, where
 * identity and token are compared before the page's function is called. Each change of scripts or
 * handlers is announced to the observers.
 */
#include "platform/webview/UserContentController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/webview/ScriptLiteral.h"

namespace portico::webview {

namespace {

// The private side. post returns false when no such handler exists or the envelope cannot become
// JSON; true means only that it was handed over. The token is four random 32-bit words in
// hexadecimal, joined by hyphens. An answer is dropped when the top page's identity differs,
// dispatched on this document when the token is empty or its own, and otherwise sent down the tree
// of child frames, where the one whose token matches dispatches it. A child frame accepts such a
// message from the top window only.
const char* const kRelaySource = R"JS((function () {
  'use strict';
  var webkit = window.webkit;
  var handlers = webkit && webkit.messageHandlers;
  if (!handlers) return;
  // This document's token: only this world of this document knows it, so an answer addressed to it
  // reaches no other frame and no later document of this frame.
  var token = (function () {
    var words = new Uint32Array(4);
    crypto.getRandomValues(words);
    return Array.prototype.map.call(words, function (w) { return w.toString(16); }).join('-');
  })();
  // A document is known by its origin; a file page (whose origin is opaque) by its address.
  function identity() {
    var origin = String(self.origin);
    return location.protocol === 'file:' || origin === 'null' ? String(location.href) : origin;
  }
  // The top page's origin as the engine knows it, whatever the page itself says.
  function topIdentity() {
    if (self === top) return identity();
    var ancestors = location.ancestorOrigins;
    return ancestors && ancestors.length ? String(ancestors[ancestors.length - 1]) : '';
  }
  function answerHere(name, text) {
    document.dispatchEvent(new CustomEvent('portico-answer', { detail: name + ' ' + text }));
  }
  function post(name, body, relayed, page) {
    var handler;
    try { handler = handlers[name]; } catch (e) { return false; }
    if (!handler || typeof handler.postMessage !== 'function') return false;
    var envelope = { body: body, origin: String(self.origin), top: self === top, relayed: relayed,
                     frame: token, topOrigin: topIdentity() };
    // The top document's page-side token: its answers can then be called in the page world at once.
    if (self === top && typeof page === 'string' && page) envelope.page = page;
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
    try { post(message.name, message.body, true, message.page); } catch (e) {}
  }, true);
  // Answers: the application calls this in the top document; it answers only when that document is
  // still the one the answer is for, and then only in the frame (and document) that asked.
  window.__porticoAnswer = function (topId, frame, origin, name, text) {
    if (self !== top || identity() !== topId) return;
    if (!frame || frame === token) return answerHere(name, text);
    // Another frame's: sent to the frames of the asking origin only (which may script each other
    // anyway); the one holding the token takes it. An opaque origin cannot be addressed.
    if (!origin || origin === 'null' || origin === 'file://') return;
    var message = { porticoAnswer: frame, name: name, text: text };
    (function walk(w) {
      for (var i = 0; i < w.length; ++i) {
        var child;
        try { child = w[i]; child.postMessage(message, origin); } catch (e) { continue; }
        walk(child);
      }
    })(window);
  };
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (self === top || event.source !== top || !data || typeof data !== 'object') return;
    if (data.porticoAnswer !== token || typeof data.name !== 'string' || typeof data.text !== 'string') return;
    answerHere(data.name, data.text);
  }, true);
})();)JS";

// The page side. Scripts of different worlds run at document start in no fixed order, so a message
// sent before the private side listens is queued and sent again (in order) a moment later.
const char* const kPageRelaySource = R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__porticoRelay')) return;
  var queue = [];
  var tries = 0;
  // This document's token: an answer for it reaches no later document of the top frame.
  var page = (function () {
    var words = new Uint32Array(4);
    crypto.getRandomValues(words);
    return Array.prototype.map.call(words, function (w) { return w.toString(16); }).join('-');
  })();
  // Calls the page function at `path` with `text` exactly.
  function call(path, text) {
    var names = path.split('.');
    if (!/^[A-Za-z_$][\w$]*$/.test(names[0])) return;
    var owner = self, fn = self[names[0]];
    // A global declared with let or const is no property of the window.
    if (fn === undefined) { try { fn = (0, eval)(names[0]); } catch (e) { return; } }
    for (var i = 1; i < names.length; ++i) {
      if (fn === null || fn === undefined) return;
      owner = fn;
      fn = fn[names[i]];
    }
    if (typeof fn === 'function') fn.call(owner, text);
  }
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
      var detail = JSON.stringify({ name: String(name), body: body, page: page });
      if (queue.length || !send(detail)) {
        queue.push(detail);
        if (queue.length === 1) { tries = 0; setTimeout(flush, 0); }
      }
    }
  });
  // An answer to the top document called straight in this world (the application has checked that
  // this is the top page it is for): only while this is the document that asked.
  Object.defineProperty(window, '__porticoAnswerTop', {
    value: function (asker, path, text) {
      if (asker === page && typeof path === 'string') call(path, String(text));
    }
  });
  // An answer from the private side: "<function path> <text>"; the text goes in as it came.
  document.addEventListener('portico-answer', function (event) {
    var detail = event.detail;
    if (typeof detail !== 'string') return;
    var at = detail.indexOf(' ');
    if (at < 1) return;
    call(detail.slice(0, at), detail.slice(at + 1));
  }, true);
})();)JS";

} // namespace

// Nothing is compared with the list, so a script added twice is in it twice.
void UserContentController::addUserScript(UserScript script) {
    m_userScripts.push_back(std::move(script));
    changed();
}

// An empty list returns early, so observers are not woken when nothing changed.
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

// Both public registration methods end here and differ only in the relayed flag, which dispatch
// checks later. A taken name is refused, not replaced: the old handler has to be removed first.
// Searching from position 0 tests the prefix alone, so "portico-x" is refused and "my-portico-x"
// is accepted.
bool UserContentController::add(ScriptMessageHandler handler, std::string name, bool relayed) {
    if (name.empty() || m_handlers.count(name) || name.rfind("portico-", 0) == 0) {
        log::warn("webview", "script message handler name is empty, reserved or already taken: " + name);
        return false;
    }
    // An empty function is stored too: its name then counts as taken, and dispatch calls nothing
    // for it.
    m_handlers.emplace(std::move(name),
                       Handler{std::make_shared<const ScriptMessageHandler>(std::move(handler)), relayed});
    changed();
    return true;
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) {
    // The number of erased entries is 0 or 1, so an unknown name notifies nobody.
    if (m_handlers.erase(name)) changed();
}

// Observers hear once for the whole clearing, not once for each name.
void UserContentController::removeAllScriptMessageHandlers() {
    if (m_handlers.empty()) return;
    m_handlers.clear();
    changed();
}

// The names come out sorted, as the map orders them, not in the order of registration. The result
// is a copy, so later changes of the handlers do not touch it.
std::vector<std::string> UserContentController::scriptMessageHandlerNames() const {
    std::vector<std::string> names;
    names.reserve(m_handlers.size());
    for (const auto& entry : m_handlers)
        names.push_back(entry.first);
    return names;
}

// The page token alone decides. dispatch sets a message's pageToken only for the top frame, so a
// target built from a child frame's message has none and is answered through the bridge world.
bool UserContentController::answersInPageWorld(const AnswerTarget& target) {
    return !target.page.empty();
}

// Writes one expression joined with &&, so a document without the relay function gives a false or
// undefined value instead of an error. The arguments have to keep the order of the injected
// functions: asker, path, text for __porticoAnswerTop, and topId, frame, origin, name, text for
// __porticoAnswer. The page-world form tests the top page's identity in the script itself; the
// bridge form leaves that test to __porticoAnswer.
std::string UserContentController::answerScript(const AnswerTarget& target, std::string_view function,
                                                std::string_view text) {
    std::string script;
    // The extra 256 is for the fixed text and the target's fields; if escaping needs more, the
    // string simply grows.
    script.reserve(text.size() + function.size() + 256);
    // The target's fields, the function path and the text all go in through this helper, which
    // appends each as a string literal straight to the script.
    const auto literal = [&script](std::string_view piece) { appendJavaScriptStringLiteral(script, piece); };
    if (answersInPageWorld(target)) {
        // The top page's identity is read from its location, which no page script can change or
        // shadow; a page of another site runs nothing of the answer.
        script += "(location.protocol==='file:'||location.origin==='null'?location.href:location.origin)===";
        literal(target.top);
        script += "&&window.__porticoAnswerTop&&window.__porticoAnswerTop(";
        literal(target.page);
    } else {
        script += "window.__porticoAnswer&&window.__porticoAnswer(";
        literal(target.top);
        script += ',';
        // An empty token is still written, as an empty literal, and __porticoAnswer takes it to
        // mean the top document.
        literal(target.frame);
        script += ',';
        literal(target.origin);
    }
    script += ',';
    literal(function);
    script += ',';
    literal(text);
    script += ')';
    return script;
}

// The result is compared as plain text with what the injected identity() computes, so both have to
// spell an origin alike. An address that does not parse, has no host or is a file comes back
// unchanged, query and fragment included.
std::string UserContentController::identityOf(std::string_view url) {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || parsed->scheme == "file" || parsed->host.empty()) return std::string(url);
    // A colon inside the host means an IPv6 literal, which needs its square brackets back so that
    // the port's colon can be told apart.
    const bool v6 = parsed->host.find(':') != std::string::npos;
    std::string out = parsed->scheme + "://" + (v6 ? "[" + parsed->host + "]" : parsed->host);
    // A port of 8080 adds ":8080"; -1 means that the address names none and adds nothing.
    if (parsed->port != -1) out += ":" + std::to_string(parsed->port);
    return out;
}

std::string UserContentController::relayExpression(std::string_view handlerName,
                                                   std::string_view messageExpression) {
    // The handler name goes in as a string literal, so any name stays one literal.
    std::string out = "window.__porticoRelay(" + javaScriptStringLiteral(handlerName) + ",(";
    // The message goes in as code, not as a literal, so it has to be a valid expression. The
    // parentheses keep it one argument: for "a, b" the relay receives b, while without them it
    // would receive a and ignore b.
    out += messageExpression;
    out += "))";
    return out;
}

// The page-world script queues what the private side has not taken and tries again every 10 ms;
// the hundredth failed retry, about a second after the first, empties the queue. While one message
// waits, later ones line up behind it, which keeps their order. A second run in the same document
// returns at once, because the relay property is already there.
const std::string& UserContentController::pageRelayScript() {
    static const std::string source = kPageRelaySource;
    return source;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::string& UserContentController::relayScript() {
    static const std::string source = kRelaySource;
    return source;
}

namespace {

// The text of an envelope's field, taken out of the envelope; "" when it is no text.
std::string takeText(fnd::Value& envelope, const char* key) {
    auto it = envelope.find(key);
    if (it == envelope.end() || !it->is_string()) return {};
    // The key stays in the envelope with an unspecified text after the move, so each field can be
    // taken only once.
    return std::move(it->get_ref<std::string&>());
}

} // namespace

// A message for an unknown name is dropped without a log entry; that is what a message still under
// way meets when its handler has been removed. Envelopes of the wrong shape are dropped with a
// warning.
void UserContentController::dispatch(WebView* webView, const std::string& name, fnd::Value envelope) const {
    auto it = m_handlers.find(name);
    if (it == m_handlers.end()) return;
    if (!envelope.is_object()) {
        log::warn("webview", "script message without envelope dropped: " + name);
        return;
    }
    auto origin = envelope.find("origin");
    auto top = envelope.find("top");
    auto relayed = envelope.find("relayed");
    // These three fields must be present and of the right type before they are read below. The
    // others may be missing: the matching text then stays empty, and the body keeps its default
    // value.
    if (origin == envelope.end() || !origin->is_string() || top == envelope.end() || !top->is_boolean() ||
        relayed == envelope.end() || !relayed->is_boolean()) {
        log::warn("webview", "script message with a malformed envelope dropped: " + name);
        return;
    }
    // The private script marks what came through the page's event as relayed, so here the two ways
    // of registering take effect. A handler added with relay accepts both kinds of message.
    if (relayed->get<bool>() && !it->second.relayed) {
        log::warn("webview", "page message to a private handler dropped: " + name);
        return;
    }
    ScriptMessage message;
    message.name = name;
    message.isMainFrame = top->get<bool>();
    // The envelope was passed by value, so its parts can be moved out instead of copied.
    if (auto body = envelope.find("body"); body != envelope.end()) message.body = std::move(*body);
    message.frameOrigin = takeText(envelope, "origin");
    message.frameURL = takeText(envelope, "href");
    message.frameToken = takeText(envelope, "frame");
    message.topOrigin = takeText(envelope, "topOrigin");
    // A page token from a child frame is ignored; its answer has to go by the frame token, since
    // the page-world script runs in the top frame.
    if (message.isMainFrame) message.pageToken = takeText(envelope, "page");
    message.webView = webView;
    // Held: the handler may remove itself while it runs.
    const std::shared_ptr<const ScriptMessageHandler> handler = it->second.handler;
    // The handler may change the table, so the iterator must not be used after this call.
    if (*handler) (*handler)(message);
}

// Ids start at 1 and are not reused, so a late removal cannot hit a newer observer. The new
// observer is not called for the state that already exists.
UserContentController::ObserverId UserContentController::addObserver(std::function<void()> changed) {
    ObserverId id = m_nextObserver++;
    m_observers.emplace(id, std::move(changed));
    return id;
}

// An unknown id does nothing. Removing from inside a callback works too, because changed() looks
// each id up again.
void UserContentController::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

// Walks a copy of the ids, because a callback may add or remove observers while the loop runs.
// With ids 1, 2 and 3, if 1 removes 2, then 2 is skipped and 3 still runs. An observer added
// meanwhile waits for the next change.
void UserContentController::changed() {
    std::vector<ObserverId> ids;
    for (const auto& entry : m_observers)
        ids.push_back(entry.first);
    for (ObserverId id : ids) {
        auto it = m_observers.find(id);
        if (it != m_observers.end() && it->second) {
            // The copy keeps the function and its captures alive when the callback removes its own
            // entry.
            auto fn = it->second;
            fn();
        }
    }
}

} // namespace portico::webview
