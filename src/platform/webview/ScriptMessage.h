// A message that a frame posted to a script-message handler. Main queue only.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace portico::webview {

class WebView;

struct ScriptMessage {
    std::string name;        // the handler's name
    fnd::Value body;         // the posted value (JSON types; undefined arrives as null)
    std::string frameOrigin; // the true origin of the posting frame ("http://host:port"), "null" for opaque
    std::string frameURL;    // the posting frame's own address when it is a file page, otherwise empty
    bool isMainFrame = false;
    std::string frameToken;     // names the posting frame's document for an answer (see WebView::answerFrame)
    std::string topOrigin;      // the top page's origin as the engine knows it (its address for a file
                                // page, "null" when a child frame's top page is a file page, "" unknown)
    std::string pageToken;      // the top frame's document as its page world names it (top frame only)
    WebView* webView = nullptr; // the web view that received it; valid during the handler call
};

// Where an answer to a message goes: the top page it is for (UserContentController::identityOf its
// address), and the asking frame's document token and origin; no token means the top page itself.
// When the top frame asked, `page` names its document in the page world, and the answer is called
// there directly.
struct AnswerTarget {
    std::string top;
    std::string frame;
    std::string origin;
    std::string page;
};

using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;

} // namespace portico::webview
