// The web engine of the application: webview::Engine on WebKitGTK 6.0. It converts and forwards; the
// WebView keeps every decision. Main thread only (GTK must be initialised first).
//
// - Script-message handlers are registered in the private script world "portico-bridge"; the relay
//   script of UserContentController runs there first in every frame and adds each message's frame
//   origin and top-frame flag. Scripts of that world post JSON texts; anything else is dropped.
// - A load that fails reports one failure and no finish; a cancelled load reports nothing.
// - The engine's own swipe between pages stays off (see setAllowsBackForwardNavigationGestures).
// - A load's start is told with the load's address (see tellStart).
// - Each ProcessPool is one WebKitWebContext (custom URL schemes are registered on it); each
//   WebsiteDataStore is one WebKitNetworkSession (persistent cookies in SQLite, file mode 0600).
#pragma once

#include "gtk/GObjectRef.h"
#include "platform/webview/Engine.h"

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace portico::gtk {

class WebKitEngine : public webview::Engine {
public:
    WebKitEngine(webview::EngineClient& client, const webview::WebViewConfiguration& configuration);
    ~WebKitEngine() override;

    WebKitWebView* webView() const { return m_webView.get(); }
    GtkWidget* widget() const { return GTK_WIDGET(m_webView.get()); }

    void loadRequest(const webview::URLRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void evaluateJavaScript(const std::string& script, webview::ScriptCompletion completion) override;
    void callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                             webview::ScriptCompletion completion) override;
    void evaluateBridgeScript(const std::string& script) override;
    void goBack() override;
    void goForward() override;
    void goToBackForwardListItem(std::uint64_t identifier) override;
    void reload() override;
    void stopLoading() override;
    void setCustomUserAgent(const std::string& userAgent) override;
    std::string defaultUserAgent() const override;
    void userContentDidChange(const webview::UserContentController& controller) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override;
    void setContentOffset(ui::Point offset) override;

    std::string URL() const override;
    std::string title() const override;
    double estimatedProgress() const override;
    bool isLoading() const override;
    webview::BackForwardList backForwardList() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;

    // Used by the signal and scheme callbacks.
    webview::EngineClient& client() { return m_client; }
    static WebKitEngine* fromWebView(WebKitWebView* webView);

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer);
    static void onNotify(GObject*, GParamSpec*, gpointer);
    static void onBackForwardListChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                         gpointer);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean onEnterFullScreen(WebKitWebView*, gpointer);
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer);
    static void onScriptMessage(WebKitUserContentManager*, JSCValue*, gpointer);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static gboolean onWheel(GtkEventControllerScroll*, double, double, gpointer);
    static void onWheelEnd(GtkEventControllerScroll*, gpointer);
    static gboolean onHistoryInput(GtkEventControllerLegacy*, GdkEvent*, gpointer);
    // A report of the page's scroll reporter: a position, a content size or a drag phase.
    void scrollReport(const fnd::Value& report);
    // WebKitGTK moves "uri" to the address of a load that the page started (a followed link, a form, a
    // script) only when the load commits. The application's own loads show their address at once and
    // their start is told then; a page's load is told at its main-frame answer, whose address URL()
    // reports until the commit, or at its failure, with the failing address.
    void tellStart(const std::string& address);
    // The application asks for a load: its start is told at once, and a page's load not told yet is
    // superseded.
    void appLoads();
    // The application stops the load: a page's load not told yet is not told, and the view shows
    // its page's address again.
    void stopsLoad();
    // URL() shows the view's own address again.
    void dropProvisionalURL();
    void runScript(bool functionCall, const std::string& source, const fnd::Value& arguments,
                   webview::ScriptCompletion completion);

    webview::EngineClient& m_client;
    GObjectRef<WebKitWebContext> m_context;
    GObjectRef<WebKitNetworkSession> m_session;
    GObjectRef<WebKitUserContentManager> m_contentManager;
    GObjectRef<WebKitSettings> m_settings;
    GObjectRef<WebKitWebView> m_webView;
    GObjectRef<GCancellable> m_cancellable;
    std::set<std::string> m_handlerNames;
    std::vector<gulong> m_messageHandlerIds;
    gulong m_scrollHandlerId = 0;
    GtkEventController* m_wheel = nullptr;        // owned by the widget
    GtkEventController* m_historyInput = nullptr; // owned by the widget
    bool m_historyButtonTaken = false;            // the press of a back or forward button was taken
    bool m_loadFailed = false;
    bool m_appLoad = false;                      // the application asked for the next load
    bool m_startPending = false;                 // a page's load started and was not told yet
    std::optional<std::string> m_provisionalURL; // what URL() says until the page's load commits
    unsigned m_loadOrders = 0;                   // loads asked for or stopped by the application
    std::optional<std::string> m_requestedLoad;  // the address of the application's last load request
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class WebKitEngineFactory : public webview::EngineFactory {
public:
    std::unique_ptr<webview::Engine>
    createEngine(webview::EngineClient& client, const webview::WebViewConfiguration& configuration) override;
    std::unique_ptr<webview::DataStoreBackend>
    createDataStoreBackend(webview::WebsiteDataStore& store) override;
};

// Installs the WebKitGTK engine for every web view and data store made from now on.
void installWebKitEngine();

} // namespace portico::gtk
