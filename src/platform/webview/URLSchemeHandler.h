// Loads of a custom URL scheme answered by the application. Main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/webview/URLRequest.h"

#include <memory>
#include <string_view>

namespace portico::webview {

class WebView;

// One load. Answer with didReceiveResponse, any number of didReceiveData, then didFinish; or with
// didFailWithError at any point. Calls after the end are ignored.
class URLSchemeTask {
public:
    virtual ~URLSchemeTask() = default;
    virtual const URLRequest& request() const = 0;
    virtual void didReceiveResponse(const URLResponse& response) = 0;
    virtual void didReceiveData(std::string_view data) = 0;
    virtual void didFinish() = 0;
    virtual void didFailWithError(const fnd::Error& error) = 0;
};

class URLSchemeHandler {
public:
    virtual ~URLSchemeHandler() = default;
    virtual void startURLSchemeTask(WebView& webView, std::shared_ptr<URLSchemeTask> task) = 0;
    // The engine no longer wants the answer (the engine may not tell every time).
    virtual void stopURLSchemeTask(WebView&, std::shared_ptr<URLSchemeTask>) {}
};

} // namespace portico::webview
