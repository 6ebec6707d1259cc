/*
 * Plays a browser engine for unit tests. What the web view asks is recorded in public fields, and
 * the methods a test calls change the fake's own state and report it to the EngineClient directly,
 * within the same call. A requested load is only recorded: the page moves when the test calls
 * startLoad, commitLoad and finishLoad in that order, or navigate, which chains them once the
 * policy decision allows it. Automatic script answers and the data store's completions go through
 * the main scheduler instead, so a test must let the main queue run to see them.
 */
#include "platform/webview/testing/FakeEngine.h"

#include "platform/foundation/Scheduler.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebsiteDataStore.h"

#include <algorithm>
#include <cctype>

namespace portico::webview::testing {

void FakeURLSchemeTask::didReceiveResponse(const URLResponse& r) {
    // The first end wins: after didFinish or didFailWithError, a further call changes nothing but
    // callsAfterEnd. Finishing and then failing leaves finished true, error empty and
    // callsAfterEnd at 1.
    if (ended()) {
        ++callsAfterEnd;
        return;
    }
    response = r;
}

void FakeURLSchemeTask::didReceiveData(std::string_view d) {
    if (ended()) {
        ++callsAfterEnd;
        return;
    }
    // Pieces add up in order, so a body sent as "ab" and then "cd" reads "abcd".
    data.append(d);
}

void FakeURLSchemeTask::didFinish() {
    if (ended()) {
        ++callsAfterEnd;
        return;
    }
    finished = true;
}

void FakeURLSchemeTask::didFailWithError(const fnd::Error& e) {
    if (ended()) {
        ++callsAfterEnd;
        return;
    }
    error = e;
}

FakeEngine::FakeEngine(EngineClient& client, const WebViewConfiguration& configuration) : m_client(client) {
    userContentDidChange(*configuration.userContentController);
    // The call above takes the first scripts and handler names from the configuration and counts
    // as an update; zeroing the counter leaves userContentUpdates to count changes made after
    // creation.
    userContentUpdates = 0;
}

FakeEngine* FakeEngine::of(const WebView& webView) {
    return dynamic_cast<FakeEngine*>(&webView.engine());
}

std::vector<std::string> FakeEngine::evaluatedScripts() const {
    std::vector<std::string> scripts;
    for (const auto& call : scriptCalls)
        scripts.push_back(call.script);
    return scripts;
}

void FakeEngine::answerScript(std::size_t index, fnd::Result<fnd::Value> result) {
    // An index past the end, a call already answered and a call made without a completion are all
    // ignored.
    if (index >= scriptCalls.size() || !scriptCalls[index].completion) return;
    // The completion leaves the list before it runs, because it may run another script, and that
    // push can reallocate scriptCalls. The slot is then emptied explicitly, since a moved-from
    // std::function has no guaranteed state, and a second answer to the same index must find
    // nothing.
    auto completion = std::move(scriptCalls[index].completion);
    scriptCalls[index].completion = {};
    completion(std::move(result));
}

// Either answers a call or leaves it waiting. A responder, when set, answers all calls, even those
// without a completion. Without one, only a plain script that is exactly "navigator.userAgent"
// gets an answer; other calls stay in scriptCalls with their completion until answerScript is
// called.
void FakeEngine::runScript(ScriptCall call) {
    std::optional<fnd::Result<fnd::Value>> result;
    if (scriptResponder)
        result = scriptResponder(call);
    else if (!call.isFunctionCall && call.script == "navigator.userAgent")
        result = fnd::Result<fnd::Value>(fnd::Value(engineUserAgent));
    if (!result) {
        scriptCalls.push_back(std::move(call));
        return;
    }
    // The call is recorded without its completion, so answerScript does nothing for it and the
    // completion cannot run twice.
    auto completion = std::move(call.completion);
    call.completion = {};
    scriptCalls.push_back(std::move(call));
    // The answer runs later on the main queue. Once the engine is destroyed the weak pointer no
    // longer locks, and the completion is dropped.
    std::weak_ptr<bool> alive = m_alive;
    fnd::Scheduler::main().async([alive, completion, answer = *result] {
        if (alive.lock() && completion) completion(answer);
    });
}

void FakeEngine::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    runScript(ScriptCall{script, fnd::Value(), false, std::move(completion)});
}

void FakeEngine::evaluateBridgeScript(const std::string& script) {
    // With no completion, the recorded call looks like one already answered, and answerScript
    // skips it.
    runScript(ScriptCall{script, fnd::Value(), false, {}});
}

void FakeEngine::callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                                     ScriptCompletion completion) {
    runScript(ScriptCall{functionBody, arguments, true, std::move(completion)});
}

bool FakeEngine::postMessage(const std::string& name, const fnd::Value& body, const std::string& origin,
                             bool isMainFrame, bool relayed, const std::string& href) {
    fnd::Value envelope = {{"body", body}, {"origin", origin}, {"top", isMainFrame}, {"relayed", relayed}};
    if (!href.empty()) envelope["href"] = href;
    // As the relay names them: the frame's document, and the top page by its origin (a file page by
    // its address); a child frame's top page is the page the fake shows.
    envelope["frame"] = isMainFrame ? kTopFrameToken : kChildFrameToken;
    if (isMainFrame && relayed) envelope["page"] = kTopPageToken;
    envelope["topOrigin"] =
        isMainFrame ? (href.empty() ? origin : href) : UserContentController::identityOf(m_url);
    return postEnvelope(name, envelope);
}

bool FakeEngine::postEnvelope(const std::string& name, const fnd::Value& envelope) {
    // The names are the copy taken at the last userContentDidChange, so a handler counts as
    // registered only once the engine has been told of it.
    if (std::find(handlerNames.begin(), handlerNames.end(), name) == handlerNames.end()) return false;
    m_client.engineDidReceiveScriptMessage(name, envelope);
    return true;
}

Answer<NavigationActionPolicy> FakeEngine::decideNavigationAction(const NavigationAction& action) {
    // The optional is shared by the caller and the handler, so the client may decide during this
    // call or long after it has returned; the test looks into it when it needs the decision.
    auto answer = std::make_shared<std::optional<NavigationActionPolicy>>();
    m_client.engineDecidePolicyForNavigationAction(
        action, DecisionHandler<NavigationActionPolicy>([answer](NavigationActionPolicy p) { *answer = p; },
                                                        NavigationActionPolicy::Cancel));
    return answer;
}

Answer<NavigationActionPolicy> FakeEngine::decideNavigationAction(const std::string& url,
                                                                  NavigationType type) {
    NavigationAction action;
    action.request = URLRequest(url);
    action.navigationType = type;
    action.targetFrame = FrameInfo{};
    return decideNavigationAction(action);
}

Answer<NavigationResponsePolicy> FakeEngine::decideNavigationResponse(const NavigationResponse& response) {
    auto answer = std::make_shared<std::optional<NavigationResponsePolicy>>();
    m_client.engineDecidePolicyForNavigationResponse(
        response,
        DecisionHandler<NavigationResponsePolicy>([answer](NavigationResponsePolicy p) { *answer = p; },
                                                  NavigationResponsePolicy::Cancel));
    return answer;
}

// The new value is stored before the client hears of it, so reading URL() inside the callback
// gives the new address. Setting the same value again reports nothing; setLoading and setTitle
// follow the same rule.
void FakeEngine::setURL(const std::string& url) {
    if (url == m_url) return;
    m_url = url;
    m_client.engineDidChange(EngineProperty::URL);
}

void FakeEngine::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    m_client.engineDidChange(EngineProperty::Loading);
}

void FakeEngine::startLoad(const std::string& url) {
    // Set without a report, so a client told of the loading change already reads 0.1 and not the 1
    // left by the previous load; the progress report itself comes last. finishLoad also relies on
    // this value being below 1 to report the end.
    m_progress = 0.1;
    setLoading(true);
    setURL(url);
    m_client.engineDidStartProvisionalNavigation();
    m_client.engineDidChange(EngineProperty::EstimatedProgress);
}

void FakeEngine::redirect(const std::string& url) {
    // The address changes first, so the client sees the redirect's target when the redirect is
    // reported.
    setURL(url);
    m_client.engineDidReceiveServerRedirect();
}

void FakeEngine::commitLoad() {
    m_client.engineDidCommitNavigation();
}

void FakeEngine::setProgress(double progress) {
    m_progress = progress;
    m_client.engineDidChange(EngineProperty::EstimatedProgress);
}

BackForwardListItem FakeEngine::makeItem(const std::string& url) {
    BackForwardListItem item;
    // Identifiers start at 1 and keep rising even when setHistory replaces the list, so an
    // identifier from an old list does not match a new entry.
    item.identifier = m_nextItem++;
    item.URL = url;
    item.initialURL = url;
    return item;
}

void FakeEngine::finishLoad(const std::string& title) {
    // A test that has already called setProgress(1) gets no second report of it.
    if (m_progress < 1) setProgress(1);
    BackForwardListItem item = makeItem(m_url);
    item.title = title;
    // A new page drops the pages ahead of the current one. With three entries and m_current 0, the
    // list shrinks to one, and the push makes it two with m_current 1. In an empty history
    // m_current is -1, so 0 < 0 is false and nothing is cut.
    if (m_current + 1 < static_cast<long>(m_history.size()))
        m_history.resize(static_cast<std::size_t>(m_current + 1));
    m_history.push_back(item);
    m_current = static_cast<long>(m_history.size()) - 1;
    m_client.engineDidChange(EngineProperty::BackForwardList);
    if (!title.empty()) setTitle(title);
    setLoading(false);
    // Reported last, so the client finds the history updated and loading already false when it
    // handles the finish.
    m_client.engineDidFinishNavigation();
}

void FakeEngine::failProvisionalLoad(const fnd::Error& error) {
    // Loading ends before the failure is reported, so isLoading() is false inside the callback.
    // The history gains no entry, here or in failLoad.
    setLoading(false);
    m_client.engineDidFailProvisionalNavigation(error);
}

void FakeEngine::failLoad(const fnd::Error& error) {
    setLoading(false);
    m_client.engineDidFailNavigation(error);
}

void FakeEngine::setTitle(const std::string& title) {
    if (title == m_title) return;
    m_title = title;
    m_client.engineDidChange(EngineProperty::Title);
}

Answer<NavigationActionPolicy> FakeEngine::navigate(const std::string& url, NavigationType type) {
    auto answer = std::make_shared<std::optional<NavigationActionPolicy>>();
    NavigationAction action;
    action.request = URLRequest(url);
    action.navigationType = type;
    action.targetFrame = FrameInfo{};
    std::weak_ptr<bool> alive = m_alive;
    m_client.engineDecidePolicyForNavigationAction(
        action, DecisionHandler<NavigationActionPolicy>(
                    [this, alive, answer, url](NavigationActionPolicy p) {
                        *answer = p;
                        // The decision may come after the engine is gone. The answer is still
                        // recorded, being held by its own shared pointer, but this must not be
                        // touched then.
                        if (p != NavigationActionPolicy::Allow || !alive.lock()) return;
                        startLoad(url);
                        // The client's callbacks may destroy the web view and this engine with it,
                        // so the token is checked again before each further step.
                        if (!alive.lock()) return;
                        commitLoad();
                        if (!alive.lock()) return;
                        finishLoad();
                    },
                    NavigationActionPolicy::Cancel));
    return answer;
}

bool FakeEngine::requestNewWindow(const NavigationAction& action) {
    return m_client.engineCreateWebView(action);
}

Answer<bool> FakeEngine::runAlert(const std::string& message) {
    auto answer = std::make_shared<std::optional<bool>>();
    m_client.engineRunJavaScriptAlert(message, [answer] { *answer = true; });
    return answer;
}

Answer<bool> FakeEngine::runConfirm(const std::string& message) {
    auto answer = std::make_shared<std::optional<bool>>();
    m_client.engineRunJavaScriptConfirm(message, [answer](bool ok) {
        // Only the first reply is kept; runPrompt does the same.
        if (!answer->has_value()) *answer = ok;
    });
    return answer;
}

Answer<std::optional<std::string>> FakeEngine::runPrompt(const std::string& prompt,
                                                         const std::string& defaultText) {
    // Two levels of optional tell two cases apart: the outer one is empty until the panel is
    // answered, while an answer without text sets the outer one and leaves the inner one empty.
    auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
    m_client.engineRunJavaScriptTextInput(prompt, defaultText, [answer](std::optional<std::string> text) {
        if (!answer->has_value()) *answer = std::move(text);
    });
    return answer;
}

std::shared_ptr<FakeURLSchemeTask> FakeEngine::startSchemeTask(const std::string& url) {
    auto task = std::make_shared<FakeURLSchemeTask>(URLRequest(url));
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    m_client.engineStartURLSchemeTask(scheme, task);
    return task;
}

void FakeEngine::drag(const std::vector<ui::Point>& offsets) {
    m_client.engineDidBeginDragging();
    for (const auto& offset : offsets)
        m_client.engineDidScroll(offset);
    m_client.engineDidEndDragging(false);
}

bool FakeEngine::longPress(const ElementInfo& element) {
    return m_client.engineContextMenu(element);
}

void FakeEngine::setContentSize(ui::Size size) {
    m_client.engineDidChangeContentSize(size);
}

void FakeEngine::scroll(ui::Point offset) {
    m_client.engineDidScroll(offset);
}

void FakeEngine::setHistory(std::vector<std::string> back, std::string current,
                            std::vector<std::string> forward) {
    m_history.clear();
    for (const auto& url : back)
        m_history.push_back(makeItem(url));
    m_history.push_back(makeItem(current));
    // Taken between the two loops, while the current page is still the last entry: two back pages
    // give index 2.
    m_current = static_cast<long>(m_history.size()) - 1;
    for (const auto& url : forward)
        m_history.push_back(makeItem(url));
    setURL(current);
    m_client.engineDidChange(EngineProperty::BackForwardList);
}

void FakeEngine::loadRequest(const URLRequest& request) {
    loadedRequests.push_back(request);
}

void FakeEngine::loadHTMLString(const std::string& html, const std::string& baseURL) {
    loadedHTML.emplace_back(html, baseURL);
}

// Moves without playing a load: the URL, title and list change, but no start or finish is
// reported. A step of 0 or one past either end does nothing; from index 2 of three entries, one
// step forward gives target 3 and is ignored. The callers count their request first, so the
// counters include such steps.
void FakeEngine::moveInHistory(long steps) {
    long target = m_current + steps;
    if (target < 0 || target >= static_cast<long>(m_history.size()) || steps == 0) return;
    m_current = target;
    const auto& item = m_history[static_cast<std::size_t>(target)];
    setURL(item.URL);
    setTitle(item.title);
    m_client.engineDidChange(EngineProperty::BackForwardList);
}

void FakeEngine::goBack() {
    ++goBackCount;
    moveInHistory(-1);
}

void FakeEngine::goForward() {
    ++goForwardCount;
    moveInHistory(1);
}

void FakeEngine::goToBackForwardListItem(std::uint64_t identifier) {
    goToItemRequests.push_back(identifier);
    for (std::size_t i = 0; i < m_history.size(); ++i)
        if (m_history[i].identifier == identifier) moveInHistory(static_cast<long>(i) - m_current);
}

void FakeEngine::stopLoading() {
    ++stopLoadingCount;
    // Reports the loading change only if a load was running, and raises no failure callback.
    setLoading(false);
}

void FakeEngine::userContentDidChange(const UserContentController& controller) {
    userScripts = controller.userScripts();
    handlerNames = controller.scriptMessageHandlerNames();
    ++userContentUpdates;
}

// Splits the history around m_current, keeping its order: the nearest earlier page is last in
// backList and the nearest later page is first in forwardList. An empty history leaves currentItem
// as constructed.
BackForwardList FakeEngine::backForwardList() const {
    BackForwardList list;
    for (long i = 0; i < static_cast<long>(m_history.size()); ++i) {
        const auto& item = m_history[static_cast<std::size_t>(i)];
        if (i < m_current)
            list.backList.push_back(item);
        else if (i == m_current)
            list.currentItem = item;
        else
            list.forwardList.push_back(item);
    }
    return list;
}

namespace {

// Keeps cookies in memory. Changes apply at once and only the completion is queued, so a read
// straight after a write already includes it.
class FakeDataStoreBackend : public DataStoreBackend {
public:
    void getAllCookies(std::function<void(std::vector<HTTPCookie>)> completion) override {
        // The cookies are copied at the time of the call; one set before the completion runs does
        // not appear in that result.
        fnd::Scheduler::main().async([completion, cookies = m_cookies] { completion(cookies); });
    }
    void setCookie(const HTTPCookie& cookie, std::function<void()> completion) override {
        // A cookie is identified by name, domain and path together, so setting it again replaces
        // the old one, while the same name under another path is a separate cookie.
        erase(cookie);
        m_cookies.push_back(cookie);
        fnd::Scheduler::main().async(completion);
    }
    void deleteCookie(const HTTPCookie& cookie, std::function<void()> completion) override {
        erase(cookie);
        fnd::Scheduler::main().async(completion);
    }
    void removeAllData(std::function<void()> completion) override {
        m_cookies.clear();
        fnd::Scheduler::main().async(completion);
    }
    void removeCachedData(std::function<void()> completion) override {
        // No cached data exists here, so the cookies stay and only the completion runs.
        fnd::Scheduler::main().async(completion);
    }

private:
    void erase(const HTTPCookie& cookie) {
        std::erase_if(m_cookies, [&](const HTTPCookie& c) {
            return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
        });
    }
    std::vector<HTTPCookie> m_cookies;
};

} // namespace

std::unique_ptr<Engine> FakeEngineFactory::createEngine(EngineClient& client,
                                                        const WebViewConfiguration& configuration) {
    return std::make_unique<FakeEngine>(client, configuration);
}

std::unique_ptr<DataStoreBackend> FakeEngineFactory::createDataStoreBackend(WebsiteDataStore&) {
    return std::make_unique<FakeDataStoreBackend>();
}

void reset() {
    Engine::setFactory(std::make_shared<FakeEngineFactory>());
    resetDefaultProcessPool();
    // A store gets its backend from the factory on first use, so forgetting the default store
    // keeps one test's cookies out of the next.
    resetDefaultDataStore();
}

} // namespace portico::webview::testing
