// Navigation actions and responses that the web view's navigation delegate decides on, the
// decisions, and the error domains and codes of failed loads. Main queue only.
#pragma once

#include "platform/foundation/Log.h"
#include "platform/webview/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace portico::webview {

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct FrameInfo {
    // The engine does not always know which frame a navigation targets (WebKitGTK says nothing about
    // it); it then says isMainFrameKnown = false and isMainFrame = false, so that nothing meant for
    // the main frame happens on a guess. The main frame's own load still shows itself by its start
    // (NavigationDelegate::didStartProvisionalNavigation is the main frame's alone).
    bool isMainFrame = true;
    bool isMainFrameKnown = true;
    std::string name;           // the frame's name, when it has one
    std::string securityOrigin; // "scheme://host[:port]", when known
};

struct NavigationAction {
    URLRequest request;
    NavigationType navigationType = NavigationType::Other;
    // The frame that will show the page; none when the page asks for a new window.
    std::optional<FrameInfo> targetFrame;
    bool isUserGesture = false;
    bool isRedirect = false;
};

struct NavigationResponse {
    URLResponse response;
    bool isForMainFrame = true;
    bool canShowMIMEType = true;
};

struct WindowFeatures {};

enum class NavigationActionPolicy { Cancel, Allow };
enum class NavigationResponsePolicy { Cancel, Allow };

// The block that answers a navigation decision. It may be called at once or later (copies share one
// decision); only the first call counts. When the last copy goes away unanswered the navigation is
// cancelled and a warning is logged, so a lost answer never leaves a load hanging.
template <class Policy> class DecisionHandler {
public:
    using Decide = std::function<void(Policy)>;

    DecisionHandler() = default;
    DecisionHandler(Decide decide, Policy fallback)
        : m_state(std::make_shared<State>(std::move(decide), fallback)) {}

    void operator()(Policy policy) const {
        if (!m_state || m_state->done) return;
        m_state->done = true;
        if (m_state->decide) m_state->decide(policy);
    }
    bool decided() const { return !m_state || m_state->done; }

private:
    struct State {
        State(Decide d, Policy f) : decide(std::move(d)), fallback(f) {}
        ~State() {
            if (done || !decide) return;
            log::warn("webview", "a navigation decision was dropped unanswered; cancelled");
            decide(fallback);
        }
        Decide decide;
        Policy fallback;
        bool done = false;
    };
    std::shared_ptr<State> m_state;
};

// Error domains and codes of failed loads and scripts, as the phone platform names them.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr const char* kWKErrorDomain = "WKErrorDomain";

enum URLErrorCode : long {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

enum WebKitErrorCode : long {
    kWebKitErrorCannotShowMIMEType = 100,
    kWebKitErrorCannotShowURL = 101,
    kWebKitErrorFrameLoadInterruptedByPolicyChange = 102,
    kWebKitErrorCannotUseRestrictedPort = 103,
};

enum WKErrorCode : long {
    kWKErrorUnknown = 1,
    kWKErrorWebContentProcessTerminated = 2,
    kWKErrorWebViewInvalidated = 3,
    kWKErrorJavaScriptExceptionOccurred = 4,
    kWKErrorJavaScriptResultTypeIsUnsupported = 5,
};

} // namespace portico::webview
