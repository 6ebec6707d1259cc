/*
 * Supplies the replies a web view gets for the questions its delegate does not override. Each
 * default answers before it returns, so no load or script is left waiting for one.
 */
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/UIDelegate.h"

namespace portico::webview {

void NavigationDelegate::decidePolicyForNavigationAction(
    WebView&, const NavigationAction&, DecisionHandler<NavigationActionPolicy> decisionHandler) {
    // Needs no emptiness test, unlike the panels below: a DecisionHandler without state ignores
    // the call.
    decisionHandler(NavigationActionPolicy::Allow);
}

void NavigationDelegate::decidePolicyForNavigationResponse(
    WebView&, const NavigationResponse& navigationResponse,
    DecisionHandler<NavigationResponsePolicy> decisionHandler) {
    decisionHandler(navigationResponse.canShowMIMEType ? NavigationResponsePolicy::Allow
                                                       : NavigationResponsePolicy::Cancel);
}

std::shared_ptr<WebView> UIDelegate::createWebView(WebView&, const WebViewConfiguration&,
                                                   const NavigationAction&, const WindowFeatures&) {
    return nullptr;
}

void UIDelegate::runJavaScriptAlertPanel(WebView&, const std::string&, const FrameInfo&,
                                         std::function<void()> completionHandler) {
    // Calling an empty std::function throws, hence the test.
    if (completionHandler) completionHandler();
}

void UIDelegate::runJavaScriptConfirmPanel(WebView&, const std::string&, const FrameInfo&,
                                           std::function<void(bool)> completionHandler) {
    // The same answer as pressing Cancel, so a script that asks before acting gets no consent.
    if (completionHandler) completionHandler(false);
}

void UIDelegate::runJavaScriptTextInputPanel(
    WebView&, const std::string&, const std::string&, const FrameInfo&,
    std::function<void(std::optional<std::string>)> completionHandler) {
    // nullopt means the prompt was cancelled; an empty string would mean the user submitted empty
    // text.
    if (completionHandler) completionHandler(std::nullopt);
}

} // namespace portico::webview
