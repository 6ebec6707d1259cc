// The seam between a WebView and the web engine that renders it. The WebView keeps every decision;
// an engine only converts and forwards. Two implementations: the WebKitGTK engine (src/gtk, installed
// by the program and the integration tests) and testing::FakeEngine (installed by the unit tests).
// Main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/webview/BackForwardList.h"
#include "platform/webview/HTTPCookie.h"
#include "platform/webview/Navigation.h"
#include "platform/webview/UIDelegate.h"
#include "platform/webview/URLSchemeHandler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::webview {

class UserContentController;
class WebsiteDataStore;
class WebViewConfiguration;
class WebView;

using ScriptCompletion = std::function<void(fnd::Result<fnd::Value>)>;

// The engine state that can change by itself; the client reads the new value from the engine.
enum class EngineProperty { EstimatedProgress, URL, Title, Loading, BackForwardList };

// What an engine reports to its web view. The engine calls nothing after the client call that may
// have destroyed it (the web view keeps itself alive during each call).
class EngineClient {
public:
    virtual ~EngineClient() = default;
    virtual void engineDecidePolicyForNavigationAction(const NavigationAction& action,
                                                       DecisionHandler<NavigationActionPolicy> decision) = 0;
    virtual void
    engineDecidePolicyForNavigationResponse(const NavigationResponse& response,
                                            DecisionHandler<NavigationResponsePolicy> decision) = 0;
    // A page asks for a new window; true when a web view took the action's request.
    virtual bool engineCreateWebView(const NavigationAction& action) = 0;
    virtual void engineDidStartProvisionalNavigation() = 0;
    virtual void engineDidReceiveServerRedirect() = 0;
    virtual void engineDidCommitNavigation() = 0;
    virtual void engineDidFinishNavigation() = 0;
    virtual void engineDidFailProvisionalNavigation(const fnd::Error& error) = 0;
    virtual void engineDidFailNavigation(const fnd::Error& error) = 0;
    virtual void engineDidChange(EngineProperty property) = 0;
    // `envelope` is what the relay script posted (see UserContentController); the handler takes its
    // parts over.
    virtual void engineDidReceiveScriptMessage(const std::string& name, fnd::Value envelope) = 0;
    virtual void engineRunJavaScriptAlert(const std::string& message, std::function<void()> done) = 0;
    virtual void engineRunJavaScriptConfirm(const std::string& message, std::function<void(bool)> done) = 0;
    virtual void engineRunJavaScriptTextInput(const std::string& prompt, const std::string& defaultText,
                                              std::function<void(std::optional<std::string>)> done) = 0;
    virtual void engineStartURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) = 0;
    virtual void engineStopURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) = 0;
    virtual void engineDidScroll(ui::Point contentOffset) = 0;
    // Wheel or touchpad scrolling over the view, before the page sees it: deltaY in points (negative
    // upwards), or the end of a touchpad gesture (ended, deltaY 0).
    virtual void engineDidScrollWheel(double deltaY, bool ended) = 0;
    // The user started moving the page (a drag, or a run of wheel steps) or stopped; with the
    // desktop's wheel the page does not decelerate.
    virtual void engineDidBeginDragging() = 0;
    virtual void engineDidEndDragging(bool willDecelerate) = 0;
    // The page asks for full screen; false refuses.
    virtual bool engineEnterFullScreen() = 0;
    // A long press in the page; true when the engine must not show its own menu.
    virtual bool engineContextMenu(const ElementInfo& element) = 0;
    // The size of the page's content (its scrollable document) changed.
    virtual void engineDidChangeContentSize(ui::Size contentSize) = 0;
    // The desktop's own ways of going back or forward over the view (the mouse's back and forward
    // buttons, Alt+Left and Alt+Right); true when taken, so the page does not get them.
    virtual bool engineHistoryGesture(bool back) {
        (void)back;
        return false;
    }
};

class EngineFactory;

class Engine {
public:
    virtual ~Engine() = default;

    // The installed factory. Install one before the first web view or data store is used: without
    // one the program stops with a message (there is no engine to fall back on).
    static void setFactory(std::shared_ptr<EngineFactory> factory);
    static EngineFactory& factory();

    virtual void loadRequest(const URLRequest& request) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseURL) = 0;
    // Runs `script` in the main frame's page world; the completion gets its value as JSON types. An
    // empty completion asks for no result at all (the engine then neither converts nor returns it).
    virtual void evaluateJavaScript(const std::string& script, ScriptCompletion completion) = 0;
    // Runs `functionBody` as the body of an async function whose parameters are the members of
    // `arguments` (an object); the values arrive unchanged, never parsed as script.
    virtual void callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                                     ScriptCompletion completion) = 0;
    // Runs `script` in the main frame's private bridge world (ContentWorld::Bridge); no result.
    virtual void evaluateBridgeScript(const std::string& script) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void goToBackForwardListItem(std::uint64_t identifier) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    // Empty: the engine's own agent.
    virtual void setCustomUserAgent(const std::string& userAgent) = 0;
    // The engine's own agent (what it sends without a custom one).
    virtual std::string defaultUserAgent() const = 0;
    // The scripts or handler names of the web view's user content controller changed.
    virtual void userContentDidChange(const UserContentController& controller) = 0;
    virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;
    virtual void setContentOffset(ui::Point offset) = 0;

    virtual std::string URL() const = 0;
    virtual std::string title() const = 0;
    virtual double estimatedProgress() const = 0;
    virtual bool isLoading() const = 0;
    virtual BackForwardList backForwardList() const = 0;
    // Whether there are pages behind or ahead; asked at every history change, so an engine that can
    // tell without copying its whole history should.
    virtual bool canGoBack() const { return !backForwardList().backList.empty(); }
    virtual bool canGoForward() const { return !backForwardList().forwardList.empty(); }
};

// The engine's side of a WebsiteDataStore. Completions run on the main queue.
class DataStoreBackend {
public:
    virtual ~DataStoreBackend() = default;
    virtual void getAllCookies(std::function<void(std::vector<HTTPCookie>)> completion) = 0;
    virtual void setCookie(const HTTPCookie& cookie, std::function<void()> completion) = 0;
    virtual void deleteCookie(const HTTPCookie& cookie, std::function<void()> completion) = 0;
    virtual void removeAllData(std::function<void()> completion) = 0;
    // Every kind except cookies (caches, storage, databases).
    virtual void removeCachedData(std::function<void()> completion) = 0;
};

class EngineFactory {
public:
    virtual ~EngineFactory() = default;
    virtual std::unique_ptr<Engine> createEngine(EngineClient& client,
                                                 const WebViewConfiguration& configuration) = 0;
    virtual std::unique_ptr<DataStoreBackend> createDataStoreBackend(WebsiteDataStore& store) = 0;
};

} // namespace portico::webview
