// An engine for unit tests: records what the web view asked (loads, scripts, user agent, history
// steps, user content) and lets a test play the engine's part (post a script message with an origin
// and top-frame flag, raise a navigation decision, start, commit, finish or fail a load, report
// progress, open a script panel, start a custom-scheme load, scroll). It is the default engine until
// the program installs another factory. Main queue only.
#pragma once

#include "platform/webview/Engine.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/UserScript.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::webview {
class WebView;
}

namespace portico::webview::testing {

// A decision or panel answer that may come later: empty until answered.
template <class T> using Answer = std::shared_ptr<std::optional<T>>;

class FakeURLSchemeTask : public URLSchemeTask {
public:
    explicit FakeURLSchemeTask(URLRequest request) : m_request(std::move(request)) {}
    const URLRequest& request() const override { return m_request; }
    void didReceiveResponse(const URLResponse& r) override;
    void didReceiveData(std::string_view data) override;
    void didFinish() override;
    void didFailWithError(const fnd::Error& error) override;

    std::optional<URLResponse> response;
    std::string data;
    bool finished = false;
    std::optional<fnd::Error> error;
    int callsAfterEnd = 0; // answers given after the task had ended

private:
    bool ended() const { return finished || error.has_value(); }
    URLRequest m_request;
};

class FakeEngine : public Engine {
public:
    FakeEngine(EngineClient& client, const WebViewConfiguration& configuration);

    // The fake behind a web view (nullptr when the view runs another engine).
    static FakeEngine* of(const WebView& webView);

    // --- What the web view asked ---
    struct ScriptCall {
        std::string script;   // the script, or the function body of callAsyncJavaScript
        fnd::Value arguments; // callAsyncJavaScript's arguments (null for evaluateJavaScript)
        bool isFunctionCall = false;
        ScriptCompletion completion; // empty once answered
    };
    std::vector<URLRequest> loadedRequests;
    std::vector<std::pair<std::string, std::string>> loadedHTML; // (html, baseURL)
    std::vector<ScriptCall> scriptCalls;
    std::string customUserAgent;
    int reloadCount = 0;
    int stopLoadingCount = 0;
    int goBackCount = 0;
    int goForwardCount = 0;
    std::vector<std::uint64_t> goToItemRequests;
    bool allowsBackForwardNavigationGestures = false;
    std::optional<ui::Point> lastScrollRequest;
    std::vector<UserScript> userScripts;   // as last installed (the relay script not included)
    std::vector<std::string> handlerNames; // as last registered
    int userContentUpdates = 0;
    // When set, every script is answered by this function (on the main queue) instead of waiting.
    std::function<fnd::Result<fnd::Value>(const ScriptCall&)> scriptResponder;
    // The engine's own user agent, which "navigator.userAgent" gives when no responder is set.
    std::string engineUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 12_0 like Mac OS X) AppleWebKit/605.1.15 "
        "(KHTML, like Gecko) Mobile/15E148";

    // The document tokens postMessage gives the top frame and a child frame.
    static constexpr const char* kTopFrameToken = "top-document";
    static constexpr const char* kTopPageToken = "top-page";
    static constexpr const char* kChildFrameToken = "child-document";

    // Scripts run so far (texts only).
    std::vector<std::string> evaluatedScripts() const;
    // Answers the pending script call at `index` (its completion runs at once).
    void answerScript(std::size_t index, fnd::Result<fnd::Value> result);

    // --- Playing the engine ---
    // Delivers a message as the relay would; false when no handler of that name is registered (a real
    // engine delivers nothing then). relayed: posted from the page world through the relay event;
    // href: the frame's address, which the relay adds for file pages.
    bool postMessage(const std::string& name, const fnd::Value& body,
                     const std::string& origin = "https://example.com", bool isMainFrame = true,
                     bool relayed = true, const std::string& href = std::string());
    // Posts a raw envelope (to test malformed ones).
    bool postEnvelope(const std::string& name, const fnd::Value& envelope);

    Answer<NavigationActionPolicy> decideNavigationAction(const NavigationAction& action);
    Answer<NavigationActionPolicy>
    decideNavigationAction(const std::string& url, NavigationType type = NavigationType::LinkActivated);
    Answer<NavigationResponsePolicy> decideNavigationResponse(const NavigationResponse& response);

    // The steps of a load of the main frame.
    void startLoad(const std::string& url);
    void redirect(const std::string& url);
    void commitLoad();
    void setProgress(double progress);
    void finishLoad(const std::string& title = std::string());
    void failProvisionalLoad(const fnd::Error& error);
    void failLoad(const fnd::Error& error);
    void setTitle(const std::string& title);
    // A whole navigation: the decision, then (when allowed, now or later) start, commit, progress 1 and
    // finish, adding the page to the history.
    Answer<NavigationActionPolicy> navigate(const std::string& url,
                                            NavigationType type = NavigationType::LinkActivated);

    bool requestNewWindow(const NavigationAction& action);
    Answer<bool> runAlert(const std::string& message); // true once closed
    Answer<bool> runConfirm(const std::string& message);
    Answer<std::optional<std::string>> runPrompt(const std::string& prompt, const std::string& defaultText);
    std::shared_ptr<FakeURLSchemeTask> startSchemeTask(const std::string& url);
    void scroll(ui::Point offset);
    // A drag of the page: begin, scroll steps to each offset, end (without deceleration).
    void drag(const std::vector<ui::Point>& offsets);
    void setContentSize(ui::Size size);
    // A long press on what the hit test found; true when the application took it.
    bool longPress(const ElementInfo& element);
    // A page asks for full screen; true when allowed.
    bool requestFullScreen() { return m_client.engineEnterFullScreen(); }
    // The mouse's back or forward button (or Alt+arrow) over the view; true when the application took it.
    bool historyGesture(bool back) { return m_client.engineHistoryGesture(back); }
    // Replaces the history: pages before the current one, the current one, pages after it.
    void setHistory(std::vector<std::string> back, std::string current, std::vector<std::string> forward);

    // --- Engine ---
    void loadRequest(const URLRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseURL) override;
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion) override;
    void callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                             ScriptCompletion completion) override;
    void evaluateBridgeScript(const std::string& script) override;
    void goBack() override;
    void goForward() override;
    void goToBackForwardListItem(std::uint64_t identifier) override;
    void reload() override { ++reloadCount; }
    void stopLoading() override;
    void setCustomUserAgent(const std::string& userAgent) override { customUserAgent = userAgent; }
    std::string defaultUserAgent() const override { return engineUserAgent; }
    void userContentDidChange(const UserContentController& controller) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override {
        allowsBackForwardNavigationGestures = allows;
    }
    void setContentOffset(ui::Point offset) override { lastScrollRequest = offset; }
    std::string URL() const override { return m_url; }
    std::string title() const override { return m_title; }
    double estimatedProgress() const override { return m_progress; }
    bool isLoading() const override { return m_loading; }
    BackForwardList backForwardList() const override;

private:
    void runScript(ScriptCall call);
    void setURL(const std::string& url);
    void setLoading(bool loading);
    void moveInHistory(long steps);
    BackForwardListItem makeItem(const std::string& url);

    EngineClient& m_client;
    std::string m_url;
    std::string m_title;
    double m_progress = 0;
    bool m_loading = false;
    std::vector<BackForwardListItem> m_history;
    long m_current = -1;
    std::uint64_t m_nextItem = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The factory of fakes, with in-memory data stores (cookies kept per store).
class FakeEngineFactory : public EngineFactory {
public:
    std::unique_ptr<Engine> createEngine(EngineClient& client,
                                         const WebViewConfiguration& configuration) override;
    std::unique_ptr<DataStoreBackend> createDataStoreBackend(WebsiteDataStore& store) override;
};

// Installs the fake factory and forgets the default pool, the default data store and its folder.
void reset();

} // namespace portico::webview::testing
