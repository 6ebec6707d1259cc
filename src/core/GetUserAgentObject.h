// Reads the web engine's default user agent with a hidden web view that loads nothing, so no
// request reaches the network.
//
// The main loop is never blocked here: getUserAgentString() answers through its completion, on the
// main queue, once the engine has told the agent (the empty text when the engine cannot tell).
// Keep the object until the completion has run.
//
// Threads: main queue only.
#pragma once

#include "platform/webview/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

class GetUserAgentObject : public std::enable_shared_from_this<GetUserAgentObject> {
public:
    using Completion = std::function<void(const std::string& userAgent)>;

    static std::shared_ptr<GetUserAgentObject> create();

    // Empty until read.
    std::string userAgent;

    void getUserAgentString(Completion completion);
    // The agent read so far (empty until the completion of getUserAgentString has run).
    const std::string& userAgentString() const { return userAgent; }

private:
    GetUserAgentObject() = default;
    std::shared_ptr<webview::WebView> m_webView;
};

} // namespace portico
