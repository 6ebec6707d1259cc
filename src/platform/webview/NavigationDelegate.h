// What a web view tells and asks its navigation delegate. Every method has a default, so a delegate
// overrides only what it needs. Main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/webview/Navigation.h"

namespace portico::webview {

class WebView;

class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;

    // Called for every navigation of every frame; answer once with Allow or Cancel. Default: Allow.
    virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& navigationAction,
                                                 DecisionHandler<NavigationActionPolicy> decisionHandler);
    // Called when the response of a navigation has arrived. Default: Allow when the engine can show
    // the MIME type, Cancel otherwise. A response the engine cannot show is never shown: allowed or
    // not, its load fails with kWebKitErrorFrameLoadInterruptedByPolicyChange, as on the phone.
    virtual void decidePolicyForNavigationResponse(WebView& webView,
                                                   const NavigationResponse& navigationResponse,
                                                   DecisionHandler<NavigationResponsePolicy> decisionHandler);

    // The main frame's load events, in order: start, (redirect), commit, then finish or a failure.
    // A load that fails reports one failure and no finish; a cancelled load reports nothing more.
    virtual void didStartProvisionalNavigation(WebView&) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView&) {}
    virtual void didCommitNavigation(WebView&) {}
    virtual void didFinishNavigation(WebView&) {}
    // Failed before the first response.
    virtual void didFailProvisionalNavigation(WebView&, const fnd::Error&) {}
    // Failed after the first response.
    virtual void didFailNavigation(WebView&, const fnd::Error&) {}
};

} // namespace portico::webview
