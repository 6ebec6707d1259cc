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
    WebView* webView = nullptr; // the web view that received it; valid during the handler call
};

using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;

} // namespace portico::webview
