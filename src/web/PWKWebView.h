// The web page container: the view that the web page screen and the secondary web page place in
// their scenes to show the customer's site. It owns a stack of web views ("windows"): the first one,
// made with the container, and extra windows that links or pages open on top. The window on top is
// the current one (`myWebView`); loads, reloads, back steps and bridge answers go to it.
//
// The container sets each window up (configuration, the bridge's message handlers and scripts, the
// user agent, gestures) and is its navigation, interface and scroll delegate. Every script message
// of its windows reaches its dispatcher (`userContentController`), which runs the bridge's command
// table; the handlers of the commands work on the container's bridge fields below.
//
// Create with PWKWebView::create(frame). The screen sets `delegate` and `jsDelegate` (held weakly).
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCall.h"
#include "bridge/ScriptMessageDispatcher.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/View.h"
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/UIDelegate.h"
#include "platform/webview/WebView.h"
#include "web/PWKJSDelegate.h"
#include "web/PWKWebViewDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::ui {
class ViewController;
}

namespace portico {

class LocalResourceMap;

class PWKWebView : public ui::View,
                   public BridgeContainer,
                   public webview::NavigationDelegate,
                   public webview::UIDelegate,
                   public webview::WebScrollViewDelegate,
                   public ui::GestureRecognizerDelegate {
public:
    // One entry of the window stack: the web view and the title the screen showed for it, kept when
    // another window was opened on top (none when the window was never covered).
    struct WindowEntry {
        std::shared_ptr<webview::WebView> webView;
        std::optional<std::string> title;
        webview::ObservationToken progressObservation;
        webview::ObservationToken urlObservation;
    };

    // Whether the swipe that closes an extra window, once released, closes it or lets it slide back.
    enum class SwipeRelease { SlideBack, Close };

    // The container as the scene makes it: its first window is set up (scripts, handlers, a pending
    // user-agent query) before the screen sets a delegate or loads anything.
    static std::shared_ptr<PWKWebView> create(ui::Rect frame);

    explicit PWKWebView(ui::Rect frame); // use create()
    ~PWKWebView() override;

    std::string typeName() const override { return "PWKWebView"; }

    // --- Windows ---
    // The current (top) window; makes and sets up the first window when there is none yet.
    std::shared_ptr<webview::WebView> myWebView();
    void setMyWebView(std::shared_ptr<webview::WebView> webView);
    const std::vector<WindowEntry>& webArray() const { return m_webArray; }

    // Opens an extra window on top and loads the address in it. Addresses come from pages and
    // servers: one that is not http or https is refused with a log line (nothing opens).
    void openNewWindowWithUrl(const std::string& url);
    // Closes the top extra window (nothing for the first one); reload: the window below reloads.
    void closeWindowWithRefresh(bool reload);
    // The action of the container's swipe gesture.
    void panGRAct(ui::PanGestureRecognizer& recognizer);
    // One step back in the current window, or close the top extra window.
    void webviewBack();
    // Close every extra window and load the address in the first window (http or https only, as
    // above; an empty address only closes).
    void backtToHome(const std::string& url);
    // Reload the current window (also the action of each window's refresh header).
    void reload();

    // What the swipe does when released: translation and velocity in points (and points per second),
    // width of the container.
    static SwipeRelease swipeRelease(double translationX, double velocityX, double width);

    // --- User agent ---
    // Sets the user agent of the current window: the engine's agent, the suffix of "userAgentType",
    // and the token "qzm/1.0". Until the agent is known, main-frame navigations wait for it.
    void creatUserAgent();
    // The suffix of a "userAgentType" ("" for none).
    static std::string userAgentSuffix(const std::string& userAgentType, const std::string& customUA);
    // The agent made from the engine's agent (the table, then the token when it is missing).
    static std::string composeUserAgent(const std::string& base, const std::string& userAgentType,
                                        const std::string& customUA);

    // --- Network, camera, short messages ---
    bool isExistenceNetwork();
    // "NotReachable", "WiFi" or "2G,3G,4G网络".
    std::string resultExistenceNetwork();
    // True unless camera use is refused; shows the configured alert when it is.
    bool checkAuthStatus();
    // A short text over the container, gone after 3 seconds.
    void showMessage(const std::string& text);

    // --- Script bridge ---
    // The script-message handler of every window: routes the message to the dispatcher.
    void userContentController(webview::UserContentController& controller,
                               const webview::ScriptMessage& message);
    // The controller that owns the container (the first along the superview chain), or none.
    std::shared_ptr<ui::ViewController> viewController() const;
    // BridgeContainer: answers through JSSDKManager::callBackWebView on the current window.
    void answerPage(const std::string& function, const std::string& text) override;
    // Answers the page function kept by "pay" with the "resultStatus" of the payment result.
    void payResult(const fnd::Value& object);
    // The player of "VideoIsPlaying": made for an address and a title, presented full screen. Empty
    // until the video player page plugs itself in.
    using VideoPlayerFactory =
        std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title)>;
    static void setVideoPlayerFactory(VideoPlayerFactory factory);

    // --- Answer text and JSON arguments (see JsonHelpers.h) ---
    static std::optional<std::string> dataTOjsonString(const fnd::Value& object);
    static std::optional<fnd::Value> dictionaryWithJsonString(const std::optional<std::string>& text);
    static std::optional<fnd::Value> arrayWithJsonString(const std::optional<std::string>& text);
    static std::optional<std::string> stringFromGBK(const std::string& text);

    // --- Local resource replacement ---
    // The replacement map of the bundle, when "isReadResource" is on and the map is readable.
    std::optional<LocalResourceMap> readFile() const;
    // Switches the routing, only when "isReadResource" is on.
    void openAndCloseWKRegisterSchemeWithSwitch(bool on);
    void wkRegisterScheme();
    void wkUNRegisterScheme();

    // --- Delegates ---
    std::shared_ptr<PWKWebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PWKWebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PWKJSDelegate> jsDelegate() const { return m_jsDelegate.lock(); }
    void setJsDelegate(std::weak_ptr<PWKJSDelegate> delegate) { m_jsDelegate = std::move(delegate); }

    // --- Properties of the container ---
    float startY = -10;    // vertical offset at the start of the current drag
    bool loadFail = false; // the last provisional load of the current window failed
    std::int64_t errorCode = 0;
    std::string currentUrlStr; // the start address the screen hands over (stored only)
    double navAlpha = 0;       // the lasting navigation-bar alpha ("NavBarAlpha" at the start)
    std::string beforeNavlineColor;
    bool changeNavBarColor = false;
    bool changeRefresh = false;
    std::optional<fnd::Value> preloadDic; // the per-page settings entry in force
    bool isNewWindows = false;
    bool isPopupPrompt = false;
    bool isOpenOtherApp = false;

    // --- Bridge fields (written by commands, read by later answers) ---
    std::string apResultCallback;
    std::string controlQRCodeResult;
    std::string saveCallback;
    std::string screenshotCB;
    std::string startRecordCallback;
    std::string stopRecordCallback;
    fnd::Value msgData;
    std::string navbarColorString;
    std::string tabbarColorString;
    bool canRefresh = false;
    bool refState = false;
    float hiddenHudPro = 0;
    float hiddeLunchImgPro = 0;
    bool isWKRegisterScheme = false;

    // --- Delegate roles (called by the web views and recognisers) ---
    void decidePolicyForNavigationAction(
        webview::WebView& webView, const webview::NavigationAction& action,
        webview::DecisionHandler<webview::NavigationActionPolicy> decision) override;
    void didStartProvisionalNavigation(webview::WebView& webView) override;
    void didReceiveServerRedirectForProvisionalNavigation(webview::WebView& webView) override;
    void didFinishNavigation(webview::WebView& webView) override;
    void didFailNavigation(webview::WebView& webView, const fnd::Error& error) override;
    void didFailProvisionalNavigation(webview::WebView& webView, const fnd::Error& error) override;
    void scrollViewWillBeginDragging(webview::WebView& webView) override;
    void scrollViewDidScroll(webview::WebView& webView) override;
    void scrollViewDidEndDragging(webview::WebView& webView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(webview::WebView& webView) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }

    // The one progress bar, 2 points high at the top of the window that opened last.
    const std::shared_ptr<ui::ProgressView>& progressView() const { return m_progressView; }
    // The container's pan gesture (the swipe that closes an extra window).
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture() const { return m_panGesture; }

private:
    void setUp();
    std::shared_ptr<PWKWebView> self();
    webview::WebViewConfiguration makeConfiguration(bool firstWindow);
    std::shared_ptr<webview::WebView> makeWindow(bool firstWindow);
    void observeWindow(WindowEntry& entry);
    void runPageStart(webview::WebView& webView);
    void finishClosingTop(bool reload);
    void loadAddress(webview::WebView& webView, const std::string& url);
    static bool isLoadableAddress(const std::string& url);
    void userAgentArrived(const std::string& agent);
    void showGateAlert(AlertForm form, const std::string& message);
    void playVideo(const std::string& url);
    void layoutDelegateView();
    void placeProgressView(webview::WebView& window);
    static void endRefreshing(webview::WebView& window);
    bool isWaitingForAgent(const webview::WebView& webView) const;
    // Main-frame loads only. True when the load was taken over: it waits for the user agent, or
    // the bundle's page stands in for it.
    bool waitForAgent(webview::WebView& webView, const webview::URLRequest& request);
    bool replaceWholePage(webview::WebView& webView, const std::string& url);
    static bool progressBarShown();
    static ui::Color progressColor(const char* key);
    static bool longPressFeaturesOn();

    std::weak_ptr<PWKWebViewDelegate> m_delegate;
    std::weak_ptr<PWKJSDelegate> m_jsDelegate;
    std::vector<WindowEntry> m_webArray;
    std::shared_ptr<ui::PanGestureRecognizer> m_panGesture;
    std::unique_ptr<ScriptMessageDispatcher> m_dispatcher;
    std::shared_ptr<ui::ProgressView> m_progressView;
    fnd::NotificationCenter::Observer m_payResultObserver;
    std::vector<std::weak_ptr<webview::WebView>> m_agentPending; // windows still waiting for their agent
    bool m_transitioning = false; // a window is sliding out; the stack changes when it has gone
    std::vector<std::pair<std::weak_ptr<webview::WebView>, webview::URLRequest>> m_waitingForAgent;
};

} // namespace portico
