// A view that shows web content, with the web-view API of the phone platform: configuration, user
// content, navigation and UI delegates, loads, scripts, history, observation of progress, address,
// title and loading, a custom user agent, and a scroll-view stand-in. The engine behind it comes
// from Engine::factory(). Create with std::make_shared. Main queue only.
#pragma once

#include "platform/ui/RefreshHeader.h"
#include "platform/ui/View.h"
#include "platform/webview/BackForwardList.h"
#include "platform/webview/Engine.h"
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/UIDelegate.h"
#include "platform/webview/WebViewConfiguration.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace portico::webview {

enum class WebViewProperty { EstimatedProgress, URL, Title, Loading, CanGoBack, CanGoForward };

// Ends an observation when it goes away (or on reset()). Move-only.
class ObservationToken {
public:
    ObservationToken() = default;
    ObservationToken(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    ObservationToken(ObservationToken&& other) noexcept : m_cancel(std::move(other.m_cancel)) {
        other.m_cancel = {};
    }
    ObservationToken& operator=(ObservationToken&& other) noexcept {
        if (this != &other) {
            reset();
            m_cancel = std::move(other.m_cancel);
            other.m_cancel = {};
        }
        return *this;
    }
    ObservationToken(const ObservationToken&) = delete;
    ObservationToken& operator=(const ObservationToken&) = delete;
    ~ObservationToken() { reset(); }
    void reset() {
        if (auto cancel = std::move(m_cancel)) {
            m_cancel = {};
            cancel();
        }
    }
    explicit operator bool() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// The scroll-view stand-in of a web view: the content offset the page is scrolled to, insets and the
// drag and scroll events, as far as the web container uses them.
class WebScrollViewDelegate {
public:
    virtual ~WebScrollViewDelegate() = default;
    virtual void scrollViewWillBeginDragging(WebView&) {}
    virtual void scrollViewDidScroll(WebView&) {}
    virtual void scrollViewDidEndDragging(WebView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(WebView&) {}
};

enum class ContentInsetAdjustmentBehavior { Automatic, ScrollableAxes, Never, Always };

class WebView : public ui::View, public ui::RefreshHost, private EngineClient {
public:
    explicit WebView(ui::Rect frame, WebViewConfiguration configuration = WebViewConfiguration());
    ~WebView() override;

    std::string typeName() const override { return "WebView"; }
    bool isNativeWidget() const override { return true; }

    // A copy of what the web view was made with (its controller, pool and store are the shared ones).
    const WebViewConfiguration& configuration() const { return m_configuration; }
    UserContentController& userContentController() const { return *m_configuration.userContentController; }

    // Delegates are held weakly.
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
        m_navigationDelegate = std::move(delegate);
    }
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return m_navigationDelegate.lock(); }
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) { m_uiDelegate = std::move(delegate); }
    std::shared_ptr<UIDelegate> uiDelegate() const { return m_uiDelegate.lock(); }

    // Loads. A request without an address loads nothing.
    void loadRequest(const URLRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);

    // Runs a script in the main frame's page world. The completion (optional) runs on the main queue
    // with the value as JSON types (undefined as null), or an error of kWKErrorDomain.
    void evaluateJavaScript(const std::string& javaScriptString, ScriptCompletion completionHandler = {});
    // Runs `functionBody` as an async function whose parameters are the members of `arguments` (a
    // JSON object): texts reach the page exactly, whatever quotes, backslashes or line breaks they hold.
    void callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                             ScriptCompletion completionHandler = {});
    // Calls the page function `function` (a plain identifier path) with `text` in the frame the
    // target names, if the top page is still the target's and that frame still shows the document
    // that asked (see UserContentController::answerScript).
    void answerFrame(const AnswerTarget& target, const std::string& function, const std::string& text);

    // History.
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void goToBackForwardListItem(const BackForwardListItem& item);
    BackForwardList backForwardList() const;
    void reload();
    void stopLoading();

    // State, as the engine reports it.
    std::string URL() const;
    std::string title() const;
    double estimatedProgress() const;
    bool isLoading() const;

    // Calls `observer` after each change of the property, while the token lives.
    ObservationToken observe(WebViewProperty property, std::function<void(WebView&)> observer);

    // Empty: the engine's own agent.
    void setCustomUserAgent(std::string userAgent);
    const std::string& customUserAgent() const { return m_customUserAgent; }
    // The engine's own agent.
    std::string defaultUserAgent() const { return m_engine->defaultUserAgent(); }

    bool allowsBackForwardNavigationGestures() const { return m_allowsBackForwardNavigationGestures; }
    void setAllowsBackForwardNavigationGestures(bool allows);

    // --- Scroll-view stand-in ---
    ui::Point contentOffset() const { return m_contentOffset; }
    // Scrolls the page (the delegate hears scrollViewDidScroll).
    void setContentOffset(ui::Point offset);
    // The size of the page's content, as the engine last reported it.
    ui::Size contentSize() const { return m_contentSize; }
    ui::EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(ui::EdgeInsets insets) { m_contentInset = insets; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return m_insetBehavior; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) { m_insetBehavior = b; }
    void setScrollViewDelegate(std::weak_ptr<WebScrollViewDelegate> delegate) {
        m_scrollDelegate = std::move(delegate);
    }
    std::shared_ptr<WebScrollViewDelegate> scrollViewDelegate() const { return m_scrollDelegate.lock(); }
    // Drag events, from the host that sees the pointer.
    void scrollViewWillBeginDragging();
    void scrollViewDidEndDragging(bool willDecelerate);
    void scrollViewDidEndDecelerating();

    // --- Pull to refresh ---
    // The header shown over the top of the page while it is pulled or refreshing (none removes it).
    // A page at its top is pulled by further upward wheel or touchpad scrolling; the pull ends when
    // the touchpad gesture ends, or kWheelReleaseDelay seconds after the last wheel step.
    const ui::RefreshHeaderPtr& refreshHeader() const { return m_refreshHeader; }
    void setRefreshHeader(ui::RefreshHeaderPtr header);
    // Whether a pull may start now (none: always).
    void setPullAllowed(std::function<bool()> allowed) { m_pullAllowed = std::move(allowed); }
    // Scrolling from the host (the engine forwards the pointer's): see engineDidScrollWheel.
    void scrollWheel(double deltaY, bool ended);
    // How far the page is pulled now, in points.
    double pullDistance() const { return m_pull; }
    static constexpr double kWheelReleaseDelay = 0.3;

    // RefreshHost: the offset's y is below 0 by the pull.
    ui::Point refreshContentOffset() const override {
        return {m_contentOffset.x, m_contentOffset.y - m_pull};
    }
    void setRefreshContentOffset(ui::Point offset) override;
    ui::EdgeInsets refreshContentInset() const override { return m_contentInset; }
    void setRefreshContentInset(ui::EdgeInsets insets) override { m_contentInset = insets; }
    bool refreshIsDragging() const override { return m_pulling; }

    void layoutSubviews() override;

    // The engine behind the view (the window host asks it for its widget; tests for the fake).
    Engine& engine() const { return *m_engine; }

private:
    // EngineClient
    void engineDecidePolicyForNavigationAction(const NavigationAction& action,
                                               DecisionHandler<NavigationActionPolicy> decision) override;
    void engineDecidePolicyForNavigationResponse(const NavigationResponse& response,
                                                 DecisionHandler<NavigationResponsePolicy> decision) override;
    bool engineCreateWebView(const NavigationAction& action) override;
    void engineDidStartProvisionalNavigation() override;
    void engineDidReceiveServerRedirect() override;
    void engineDidCommitNavigation() override;
    void engineDidFinishNavigation() override;
    void engineDidFailProvisionalNavigation(const fnd::Error& error) override;
    void engineDidFailNavigation(const fnd::Error& error) override;
    void engineDidChange(EngineProperty property) override;
    void engineDidReceiveScriptMessage(const std::string& name, fnd::Value envelope) override;
    void engineRunJavaScriptAlert(const std::string& message, std::function<void()> done) override;
    void engineRunJavaScriptConfirm(const std::string& message, std::function<void(bool)> done) override;
    void engineRunJavaScriptTextInput(const std::string& prompt, const std::string& defaultText,
                                      std::function<void(std::optional<std::string>)> done) override;
    void engineStartURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) override;
    void engineStopURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) override;
    void engineDidScroll(ui::Point contentOffset) override;
    void engineDidScrollWheel(double deltaY, bool ended) override;
    void endPull();
    void placeRefreshHeader();
    void engineDidBeginDragging() override;
    void engineDidEndDragging(bool willDecelerate) override;
    void engineDidChangeContentSize(ui::Size contentSize) override;
    bool engineContextMenu(const ElementInfo& element) override;
    bool engineEnterFullScreen() override;
    bool engineHistoryGesture(bool back) override;

    void notify(WebViewProperty property);
    FrameInfo mainFrameInfo() const;
    std::shared_ptr<WebView> self();

    struct Observers;

    WebViewConfiguration m_configuration;
    std::unique_ptr<Engine> m_engine;
    UserContentController::ObserverId m_contentObserver = 0;
    std::weak_ptr<NavigationDelegate> m_navigationDelegate;
    std::weak_ptr<UIDelegate> m_uiDelegate;
    std::weak_ptr<WebScrollViewDelegate> m_scrollDelegate;
    std::shared_ptr<Observers> m_observers;
    std::string m_customUserAgent;
    bool m_allowsBackForwardNavigationGestures = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    ui::Point m_contentOffset;
    ui::Size m_contentSize;
    ui::EdgeInsets m_contentInset;
    bool m_bounces = true;
    ui::RefreshHeaderPtr m_refreshHeader;
    std::function<bool()> m_pullAllowed;
    double m_pull = 0;
    bool m_pulling = false;
    std::uint64_t m_pullTimer = 0;
    ContentInsetAdjustmentBehavior m_insetBehavior = ContentInsetAdjustmentBehavior::Automatic;
};

} // namespace portico::webview
