// The web page container: the view that the web page screen and the secondary web page place in
// their scenes to show the customer's site. It owns a stack of web views ("windows"): the first one,
// made with the container, and extra windows that links or pages open on top. The window on top is
// the current one (`myWebView`); loads, reloads, back steps and bridge answers go to it.
//
// The container sets each window up (configuration, the bridge's message handlers and scripts, the
// user agent, gestures) and is its navigation, interface and scroll delegate. Every script message
// of its windows reaches its dispatcher (`userContentController`), which runs the bridge's command
// table; the commands keep their state in the container's bridge fields (bridgeFields()).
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
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/UIDelegate.h"
#include "platform/webview/WebView.h"
#include "web/BridgeAskers.h"
#include "web/CustomTabBar.h"
#include "web/NavigationDecision.h"
#include "web/PWKJSDelegate.h"
#include "web/PWKWebViewDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace portico::ui {
class Image;
class ProgressHUD;
class ViewController;
} // namespace portico::ui

namespace portico {

class LocalResourceMap;
class VersionCheck;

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
        webview::ObservationToken titleObservation;
    };

    // Whether the swipe that closes an extra window, once released, closes it or lets it slide back.
    enum class SwipeRelease { SlideBack, Close };

    // The container as the scene makes it: its first window is set up (scripts, handlers, its user
    // agent) before the screen sets a delegate or loads anything.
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
    void openNewWindowWithUrl(const std::string& url) override;
    // Closes the top extra window (nothing for the first one); reload: the window below reloads.
    void closeWindowWithRefresh(bool reload) override;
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

    // --- Swipes between a window's pages ---
    // While the root container's swipe function is 1, a horizontal pan from the window's left edge
    // goes back in its history and one from its right edge goes forward; the page follows the pan
    // and the release decides as for the window swipe. The engine keeps no pictures of pages for it.
    // Whether such a pan may begin, from its translation in the window (x, y).
    static bool historySwipeMayBegin(bool back, ui::Point translation, bool canGoBack, bool canGoForward,
                                     int swipeFunction);
    // The desktop's back and forward (the mouse's buttons, Alt+Left, Alt+Right) under the same switch:
    // taken (the page does not get them) while it is 1.
    bool historyGesture(webview::WebView& webView, bool back) override;

    // --- User agent ---
    // Sets the user agent of the current window: the engine's agent, the suffix of "userAgentType",
    // and the token "qzm/1.0".
    void creatUserAgent();
    // The suffix of a "userAgentType" ("" for none).
    static std::string userAgentSuffix(const std::string& userAgentType, const std::string& customUA);
    // The agent made from the engine's agent (the table, then the token when it is missing).
    static std::string composeUserAgent(const std::string& base, const std::string& userAgentType,
                                        const std::string& customUA);

    // --- Network, camera, short messages ---
    bool isExistenceNetwork();
    // True unless camera use is refused; shows the configured alert when it is.
    bool checkAuthStatus();
    // A short text over the container, gone after 3 seconds.
    void showMessage(const std::string& text) override;

    // --- Script bridge ---
    // The script-message handler of every window: routes the message to the dispatcher.
    void userContentController(webview::UserContentController& controller,
                               const webview::ScriptMessage& message);
    // The controller that owns the container (the first along the superview chain), or none.
    std::shared_ptr<ui::ViewController> viewController() const override;
    // The address of the top page of the document that posted the message, as the private side saw
    // it ("" when unknown). Not the web view's address: that is already the next page's while the app
    // loads it, and the old page, which may be another site's, runs until the load commits.
    static std::string topPageOf(const webview::ScriptMessage& message);
    // BridgeContainer: answers through JSSDKManager::callBackWebView on the current window, to the
    // frame whose message named the function last (see BridgeAskers).
    void answerPage(const std::string& function, const std::string& text) override;
    std::weak_ptr<BridgeContainer> weakBridgeContainer() override;
    BridgeFields& bridgeFields() override { return m_bridgeFields; }
    const BridgeFields& bridgeFields() const { return m_bridgeFields; }
    ui::View& containerView() override { return *this; }
    std::string currentUrl() override;
    // Answers the page function kept by "pay" with the "resultStatus" of the payment result.
    void payResult(const fnd::Value& object);
    // The player of "VideoIsPlaying": made for an address and a title, presented full screen. Empty
    // until the video player page plugs itself in.
    using VideoPlayerFactory =
        std::function<std::shared_ptr<ui::ViewController>(const std::string& url, const std::string& title)>;
    static void setVideoPlayerFactory(VideoPlayerFactory factory);
    static bool videoPlayerPlugged();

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
    void wkRegisterScheme() override;
    void wkUNRegisterScheme() override;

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
    std::string beforeNavlineColor;
    std::optional<fnd::Value> preloadDic; // the per-page settings entry in force
    bool isNewWindows = false;
    bool isPopupPrompt = false;
    float hiddenHudPro = 0;
    float hiddeLunchImgPro = 0;
    bool isWKRegisterScheme = false;

    // --- The owner screen's bar operations, through jsDelegate (false when it has none) ---
    bool jsHiddenTabbar(bool hidden) override;
    bool jsHiddenTabbarNonParametric() override;
    bool jsHiddenNavBar(bool hidden) override;
    bool jsHiddenNavBarNonParametric() override;
    bool jsShowLeftView(bool show) override;
    bool jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
    bool jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
    bool jsChangeNabbarColor(const ui::Color& color, bool forever) override;
    bool jsChangeTabbarBtnTitle(const TabButtonChange& change) override;
    bool jscontrolTabbarForeverHidden() override;
    bool jscontrolNavbarForeverHidden() override;
    bool jsChangeNavbarAlpha(const ui::Color& color, double alpha) override;
    bool jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) override;
    bool jsSlideHideTab(bool hide) override;
    bool jsSlideHideNav(bool hide) override;

    // --- Navigation decisions, page start and per-page settings ---
    void decidePolicyForNavigationAction(
        webview::WebView& webView, const webview::NavigationAction& action,
        webview::DecisionHandler<webview::NavigationActionPolicy> decision) override;
    // Copies the site's cookies for the HTTP helper and allows.
    void decidePolicyForNavigationResponse(
        webview::WebView& webView, const webview::NavigationResponse& response,
        webview::DecisionHandler<webview::NavigationResponsePolicy> decision) override;
    // A page's request for a new window loads in the window that asked; no new web view.
    std::shared_ptr<webview::WebView> createWebView(webview::WebView& webView,
                                                    const webview::WebViewConfiguration& configuration,
                                                    const webview::NavigationAction& action,
                                                    const webview::WindowFeatures& windowFeatures) override;
    // The page-start routine (first matching per-page entry).
    void didStartProvisionalNavigation(webview::WebView& webView) override;
    void didReceiveServerRedirectForProvisionalNavigation(webview::WebView& webView) override;
    // The per-page settings applied again for the window's address (last matching entry).
    void resetLastPage(webview::WebView& webView);
    // Selects that tab of the owner screen's tab bar and returns the screen's stack to its root.
    void jumpTabNum(std::int64_t index);
    // The owner screen is alone in its navigation stack.
    bool isTabItemVC() const;

    // --- Load events, progress and the load time-out ---
    void didFinishNavigation(webview::WebView& webView) override;
    void didFailNavigation(webview::WebView& webView, const fnd::Error& error) override;
    void didFailProvisionalNavigation(webview::WebView& webView, const fnd::Error& error) override;
    // The progress ("EstimatedProgress") or the address ("URL") of one of the windows changed.
    void observeValueForKeyPath(webview::WebViewProperty keyPath, webview::WebView& object);
    // The time-out watch's tick (once a second) and its end.
    void isReloadView();
    void reloadTimerRemove();
    bool reloadTimerRunning() const { return m_reloadTimer != 0; }
    int timerCount = 0;
    int timerCountJudge = 0;
    // The longest time-out the settings can ask for ("progressTimer1"/"progressTimer2", in seconds):
    // a larger number is held to it rather than wrapped around to a few seconds.
    static constexpr std::int64_t kLongestLoadWait = 3600;
    // The container's own version and availability checks.
    void checkVersionAndStoreVersion();
    // The progress fraction that separates a slow start from a slow finish: "progressValue" when it
    // lies strictly between 0 and 1, else 0.7.
    static double progressFraction(const fnd::Value& progressValue);
    // The day's launch count to tell the page: the count of "appOpenNumber" when it is above 0 and
    // differs from the one told last ("dateNum").
    static std::optional<std::string> launchCountToTell(const fnd::Value& appOpenNumber,
                                                        const fnd::Value& dateNum);
    static constexpr const char* kDateNumKey = "dateNum";
    // The page's script panels, shown by the screen.
    void runJavaScriptAlertPanel(webview::WebView& webView, const std::string& message,
                                 const webview::FrameInfo& frame,
                                 std::function<void()> completionHandler) override;
    void runJavaScriptConfirmPanel(webview::WebView& webView, const std::string& message,
                                   const webview::FrameInfo& frame,
                                   std::function<void(bool)> completionHandler) override;
    void
    runJavaScriptTextInputPanel(webview::WebView& webView, const std::string& prompt,
                                const std::string& defaultText, const webview::FrameInfo& frame,
                                std::function<void(std::optional<std::string>)> completionHandler) override;
    // The loading HUD of page starts (made on first use and kept), or nullptr.
    const std::shared_ptr<ui::ProgressHUD>& hud() const { return m_hud; }

    // --- Long press, rotation, going home ---
    // A long press in a page: the menu of the pressed image or link, when a long-press feature is on.
    bool contextMenuForElement(webview::WebView& webView, const webview::ElementInfo& element) override;
    // A page's video asks for full screen: refused while "interceptVideo" is on.
    bool shouldEnterFullScreen(webview::WebView& webView) override;
    void handleLongPress(const webview::ElementInfo& element);
    // The recognised text of a pressed picture: to the page ("qrCallbackType" "0"), loaded when it is
    // a web address, otherwise shown.
    void qrCodeAction(const std::string& text);
    // Writes the picture into the user's pictures folder; the path, or nothing on failure.
    static std::optional<std::string> saveImageToPictures(const std::shared_ptr<ui::Image>& image);
    std::shared_ptr<ui::Image> saveImage; // the picture of the last long press
    // The current window keeps clear of the notch in landscape.
    void statusBarOrientationChange();
    // The current window goes back to the first page of its history.
    void webViewGoBackHome();

    // --- Delegate roles (called by the web views and recognisers) ---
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
    std::shared_ptr<CustomTabBar> tabBarHost() const;
    void applyNavBarOfEntry(const fnd::Value& entry, bool barFirst);
    void applyTabBarOfEntry(const fnd::Value& entry, bool barFirst);
    void restoreLastingBars(CustomTabBar::Restore variant);
    void restoreNavBarAlpha();
    void showLoadingHUD();
    void hideLoadingHUD();
    void endRefreshing();
    void fadeOutProgress();
    void presentFromDelegate(const std::shared_ptr<ui::ViewController>& alert);
    void showLongPressSheet(const webview::ElementInfo& element, const std::shared_ptr<ui::Image>& image,
                            const std::optional<std::string>& code);
    void finishClosingTop(bool reload);
    // A window moved right (or left) of its place by x points, as a pan drags it.
    void shiftWindow(webview::WebView& window, double x);
    void addHistorySwipes(webview::WebView& window);
    void historySwipeAct(ui::PanGestureRecognizer& pan, bool back);
    bool historySwipeShouldBegin(ui::GestureRecognizer& recognizer);
    // Moves a window from `from` to `to` (fractions of the container's width from its left edge).
    void slideWindow(const std::shared_ptr<webview::WebView>& window, double from, double to, double seconds,
                     std::function<void(PWKWebView&)> done);
    void finishTransition();
    void loadAddress(webview::WebView& webView, const std::string& url);
    static bool isLoadableAddress(const std::string& url);
    void playVideo(const std::string& url);
    void layoutDelegateView();
    void placeProgressView(webview::WebView& window);
    static void endRefreshing(webview::WebView& window);
    bool replaceWholePage(webview::WebView& webView, const std::string& url);
    std::optional<std::string> bundlePageFor(const std::string& url) const;
    // What the container knows for the navigation decision, read afresh for each navigation.
    NavigationEnvironment navigationEnvironment();
    void applyNavigation(webview::WebView& webView, const webview::URLRequest& request,
                         const NavigationOutcome& outcome);
    // A load that starts where an unnamed frame's navigation would have moved the whole view.
    std::optional<NavigationOutcome> takeRoute(webview::WebView& webView, const std::string& url,
                                               bool answerArrived);
    static bool progressBarShown();
    static ui::Color progressColor(const char* key);
    static bool longPressFeaturesOn();

    std::weak_ptr<PWKWebViewDelegate> m_delegate;
    std::weak_ptr<PWKJSDelegate> m_jsDelegate;
    BridgeFields m_bridgeFields;
    std::vector<WindowEntry> m_webArray;
    std::shared_ptr<ui::PanGestureRecognizer> m_panGesture;
    std::unique_ptr<ScriptMessageDispatcher> m_dispatcher;
    BridgeAskers m_askers;
    std::shared_ptr<ui::ProgressView> m_progressView;
    fnd::NotificationCenter::Observer m_payResultObserver;
    bool m_transitioning = false;            // a window is sliding out; the stack changes when it has gone
    std::function<void()> m_afterTransition; // asked for during the slide
    std::vector<std::tuple<std::weak_ptr<webview::WebView>, std::string, NavigationOutcome>> m_routesAtStart;
    std::shared_ptr<ui::ProgressHUD> m_hud;
    fnd::NotificationCenter::Observer m_orientationObserver;
    std::shared_ptr<VersionCheck> m_versionCheck;
    std::uint64_t m_reloadTimer = 0;
};

} // namespace portico
