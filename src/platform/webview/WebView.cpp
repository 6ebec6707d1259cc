/*
 * Stands between the engine that loads and shows pages and the application's delegates, handlers
 * and observers. Calls from the application go on to the engine, some after a check; the engine's
 * callbacks ask a delegate or fall back to a default answer. Application code run by a callback
 * may drop the view, so a strong reference from self() is held around it. Property changes reach
 * observers through notify, and script messages go to the shared UserContentController. Wheel
 * scrolling at the top of the page builds up a pull that moves the refresh header, until an end
 * event or a timer finishes it.
 */
#include "platform/webview/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <vector>

namespace portico::webview {

// Held by a shared pointer, so that observation tokens can refer to it weakly and notify can keep
// it alive. Ids start at 1 and rise, so the map runs observers in the order they were added.
struct WebView::Observers {
    struct Entry {
        WebViewProperty property;
        std::function<void(WebView&)> observer;
    };
    std::map<std::uint64_t, Entry> entries;
    std::uint64_t next = 1;
};

// Gaps in the configuration are filled before the engine is created from it, and later code uses
// the controller without a null check. The content observer comes last because its lambda calls
// through m_engine, which has to exist by then.
WebView::WebView(ui::Rect frame, WebViewConfiguration configuration)
    : ui::View(frame), m_configuration(std::move(configuration)), m_observers(std::make_shared<Observers>()) {
    if (!m_configuration.userContentController)
        m_configuration.userContentController = std::make_shared<UserContentController>();
    if (!m_configuration.processPool) m_configuration.processPool = ProcessPool::defaultPool();
    if (!m_configuration.websiteDataStore)
        m_configuration.websiteDataStore = WebsiteDataStore::defaultDataStore();
    m_engine = Engine::factory().createEngine(*this, m_configuration);
    m_contentObserver = m_configuration.userContentController->addObserver(
        [this] { m_engine->userContentDidChange(*m_configuration.userContentController); });
}

// Cuts the ties to objects that may outlive the view: the pending timer, the header's pointer to
// its host, and the observer in a controller that other views may share. The observer goes before
// the engine, because a change reported in between would call through an empty m_engine. The
// engine is released while the other members still exist.
WebView::~WebView() {
    if (m_pullTimer) fnd::Scheduler::main().cancel(m_pullTimer);
    if (m_refreshHeader) m_refreshHeader->setHost(nullptr);
    m_configuration.userContentController->removeObserver(m_contentObserver);
    m_engine.reset();
}

// Null while the constructor or destructor runs, or when no shared_ptr owns the view; a guard
// taken then holds nothing. Otherwise a local guard keeps the view alive to the end of the method,
// even if a delegate gives up the last other reference.
std::shared_ptr<WebView> WebView::self() {
    return std::static_pointer_cast<WebView>(weak_from_this().lock());
}

// engineCreateWebView loads through here as well, so a new window whose action has no address
// stays open with nothing loaded.
void WebView::loadRequest(const URLRequest& request) {
    if (request.URL.empty()) {
        log::debug("webview", "a request without an address loads nothing");
        return;
    }
    m_engine->loadRequest(request);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    m_engine->loadHTMLString(html, baseURL);
}

void WebView::evaluateJavaScript(const std::string& javaScriptString, ScriptCompletion completionHandler) {
    m_engine->evaluateJavaScript(javaScriptString, std::move(completionHandler));
}

// The script fits one world only and has to run there. This choice and answerScript both ask
// answersInPageWorld, so they cannot disagree.
void WebView::answerFrame(const AnswerTarget& target, const std::string& function, const std::string& text) {
    std::string script = UserContentController::answerScript(target, function, text);
    if (UserContentController::answersInPageWorld(target))
        m_engine->evaluateJavaScript(script, {});
    else
        m_engine->evaluateBridgeScript(script);
}

void WebView::callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                                  ScriptCompletion completionHandler) {
    // Null counts as no arguments and becomes an empty object below; an array, a number or a text
    // is refused.
    if (!arguments.is_object() && !arguments.is_null()) {
        fnd::Error error{kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred,
                         "the arguments are not an object"};
        // The error goes through the scheduler, so the caller does not get its completion inside
        // this very call.
        if (completionHandler)
            fnd::Scheduler::main().async([completionHandler, error] { completionHandler(error); });
        return;
    }
    m_engine->callAsyncJavaScript(functionBody, arguments.is_null() ? fnd::Value::object() : arguments,
                                  std::move(completionHandler));
}

// Asks the engine each time; the stored m_canGoBack is what engineDidChange compares with to see
// whether the answer has changed.
bool WebView::canGoBack() const {
    return m_engine->canGoBack();
}
bool WebView::canGoForward() const {
    return m_engine->canGoForward();
}
void WebView::goBack() {
    if (canGoBack()) m_engine->goBack();
}
void WebView::goForward() {
    if (canGoForward()) m_engine->goForward();
}

// Items are matched by identifier against a list fetched now, so an item kept from history that
// has since gone does nothing. The same holds for an item in neither the back nor the forward
// list.
void WebView::goToBackForwardListItem(const BackForwardListItem& item) {
    BackForwardList list = m_engine->backForwardList();
    auto known = [&](const std::vector<BackForwardListItem>& items) {
        for (const auto& i : items)
            if (i.identifier == item.identifier) return true;
        return false;
    };
    if (known(list.backList) || known(list.forwardList)) m_engine->goToBackForwardListItem(item.identifier);
}

BackForwardList WebView::backForwardList() const {
    return m_engine->backForwardList();
}
void WebView::reload() {
    m_engine->reload();
}
void WebView::stopLoading() {
    m_engine->stopLoading();
}
std::string WebView::URL() const {
    return m_engine->URL();
}
std::string WebView::title() const {
    return m_engine->title();
}
double WebView::estimatedProgress() const {
    return m_engine->estimatedProgress();
}
bool WebView::isLoading() const {
    return m_engine->isLoading();
}

// The observer is not called with the current value, only for later changes. The token's function
// holds the table weakly, so when it runs after the view is gone it does nothing.
ObservationToken WebView::observe(WebViewProperty property, std::function<void(WebView&)> observer) {
    const std::uint64_t id = m_observers->next++;
    m_observers->entries.emplace(id, Observers::Entry{property, std::move(observer)});
    std::weak_ptr<Observers> weak = m_observers;
    return ObservationToken([weak, id] {
        if (auto observers = weak.lock()) observers->entries.erase(id);
    });
}

void WebView::notify(WebViewProperty property) {
    // An observer may drop the view, so both the view and the table that the loop still reads are
    // held for the whole round.
    auto guard = self();
    auto observers = m_observers;
    // Ids are collected first because observers may come and go during the round. One that an
    // earlier observer has ended is skipped; one added now is first called at the next change.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : observers->entries)
        if (entry.property == property) ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = observers->entries.find(id);
        if (it == observers->entries.end() || !it->second.observer) continue;
        auto observer = it->second.observer; // the observer may end its own observation
        observer(*this);
    }
}

void WebView::setCustomUserAgent(std::string userAgent) {
    m_customUserAgent = std::move(userAgent);
    m_engine->setCustomUserAgent(m_customUserAgent);
}

void WebView::setAllowsBackForwardNavigationGestures(bool allows) {
    m_allowsBackForwardNavigationGestures = allows;
    m_engine->setAllowsBackForwardNavigationGestures(allows);
}

void WebView::setContentOffset(ui::Point offset) {
    if (offset == m_contentOffset) return;
    // Stored before the engine is told: if the engine reports the same offset back through
    // engineDidScroll, it equals the stored one and the delegate does not hear of it twice.
    m_contentOffset = offset;
    m_engine->setContentOffset(offset);
    auto guard = self();
    if (auto delegate = scrollViewDelegate()) delegate->scrollViewDidScroll(*this);
}

void WebView::scrollViewWillBeginDragging() {
    auto guard = self();
    if (auto delegate = scrollViewDelegate()) delegate->scrollViewWillBeginDragging(*this);
}

void WebView::scrollViewDidEndDragging(bool willDecelerate) {
    auto guard = self();
    if (auto delegate = scrollViewDelegate()) delegate->scrollViewDidEndDragging(*this, willDecelerate);
}

void WebView::scrollViewDidEndDecelerating() {
    auto guard = self();
    if (auto delegate = scrollViewDelegate()) delegate->scrollViewDidEndDecelerating(*this);
}

FrameInfo WebView::mainFrameInfo() const {
    FrameInfo info;
    info.isMainFrame = true;
    const std::string url = URL();
    // scheme://host[:port] of the current address.
    auto scheme = url.find("://");
    if (scheme != std::string::npos) {
        auto end = url.find_first_of("/?#", scheme + 3);
        info.securityOrigin = url.substr(0, end);
    }
    return info;
}

// --- EngineClient ---

void WebView::engineDecidePolicyForNavigationAction(const NavigationAction& action,
                                                    DecisionHandler<NavigationActionPolicy> decision) {
    // The decision is moved into the delegate, which then has to answer it, at once or later.
    // Without a delegate the navigation goes ahead.
    auto guard = self();
    if (auto delegate = navigationDelegate())
        delegate->decidePolicyForNavigationAction(*this, action, std::move(decision));
    else
        decision(NavigationActionPolicy::Allow);
}

void WebView::engineDecidePolicyForNavigationResponse(const NavigationResponse& response,
                                                      DecisionHandler<NavigationResponsePolicy> decision) {
    // Without a delegate the answer follows the response: a type that the engine can show is
    // allowed, any other is cancelled.
    auto guard = self();
    if (auto delegate = navigationDelegate())
        delegate->decidePolicyForNavigationResponse(*this, response, std::move(decision));
    else
        decision(response.canShowMIMEType ? NavigationResponsePolicy::Allow
                                          : NavigationResponsePolicy::Cancel);
}

// False means that no window was opened, either for want of a delegate or because the delegate
// declined.
bool WebView::engineCreateWebView(const NavigationAction& action) {
    auto guard = self();
    auto delegate = uiDelegate();
    if (!delegate) return false;
    // A view made with this configuration shares the controller, process pool and data store with
    // this one.
    auto created = delegate->createWebView(*this, m_configuration, action, WindowFeatures{});
    if (!created) return false;
    // The load starts here, so the delegate need not start it. The local pointer ends with this
    // method, so the delegate has to keep its own reference for the new view to live on.
    created->loadRequest(action.request);
    return true;
}

void WebView::engineDidStartProvisionalNavigation() {
    auto guard = self();
    if (auto delegate = navigationDelegate()) delegate->didStartProvisionalNavigation(*this);
}

void WebView::engineDidReceiveServerRedirect() {
    auto guard = self();
    if (auto delegate = navigationDelegate())
        delegate->didReceiveServerRedirectForProvisionalNavigation(*this);
}

void WebView::engineDidCommitNavigation() {
    auto guard = self();
    if (auto delegate = navigationDelegate()) delegate->didCommitNavigation(*this);
}

void WebView::engineDidFinishNavigation() {
    auto guard = self();
    if (auto delegate = navigationDelegate()) delegate->didFinishNavigation(*this);
}

void WebView::engineDidFailProvisionalNavigation(const fnd::Error& error) {
    auto guard = self();
    if (auto delegate = navigationDelegate()) delegate->didFailProvisionalNavigation(*this, error);
}

void WebView::engineDidFailNavigation(const fnd::Error& error) {
    auto guard = self();
    if (auto delegate = navigationDelegate()) delegate->didFailNavigation(*this, error);
}

void WebView::engineDidChange(EngineProperty property) {
    auto guard = self();
    switch (property) {
    case EngineProperty::EstimatedProgress:
        notify(WebViewProperty::EstimatedProgress);
        break;
    case EngineProperty::URL:
        notify(WebViewProperty::URL);
        break;
    case EngineProperty::Title:
        notify(WebViewProperty::Title);
        break;
    case EngineProperty::Loading:
        notify(WebViewProperty::Loading);
        break;
    // One engine event covers both directions, so each is compared with its stored value and only
    // a real change is announced. Going from a first page to a second turns back from false to
    // true and leaves forward false: only CanGoBack is notified. Both values are stored before the
    // first observer runs, so an event arriving during notify is compared with the new state.
    case EngineProperty::BackForwardList: {
        const bool back = canGoBack();
        const bool forward = canGoForward();
        const bool backChanged = back != m_canGoBack;
        const bool forwardChanged = forward != m_canGoForward;
        m_canGoBack = back;
        m_canGoForward = forward;
        if (backChanged) notify(WebViewProperty::CanGoBack);
        if (forwardChanged) notify(WebViewProperty::CanGoForward);
        break;
    }
    }
}

// The view passes itself as the message's webView, and the guard keeps that pointer valid while
// the handler runs.
void WebView::engineDidReceiveScriptMessage(const std::string& name, fnd::Value envelope) {
    auto guard = self();
    auto controller = m_configuration.userContentController; // kept alive during the handler
    controller->dispatch(this, name, std::move(envelope));
}

// Without a delegate the panel counts as closed at once, so the page's script is not left waiting.
void WebView::engineRunJavaScriptAlert(const std::string& message, std::function<void()> done) {
    auto guard = self();
    if (auto delegate = uiDelegate())
        delegate->runJavaScriptAlertPanel(*this, message, mainFrameInfo(), std::move(done));
    else
        done();
}

// False, also without a delegate, tells the engine that the gesture was not taken.
bool WebView::engineHistoryGesture(bool back) {
    auto guard = self();
    auto delegate = uiDelegate();
    return delegate && delegate->historyGesture(*this, back);
}

void WebView::engineRunJavaScriptConfirm(const std::string& message, std::function<void(bool)> done) {
    auto guard = self();
    if (auto delegate = uiDelegate())
        delegate->runJavaScriptConfirmPanel(*this, message, mainFrameInfo(), std::move(done));
    else
        done(false);
}

void WebView::engineRunJavaScriptTextInput(const std::string& prompt, const std::string& defaultText,
                                           std::function<void(std::optional<std::string>)> done) {
    // The fallback is no text at all, which differs from an empty text that the user confirmed.
    auto guard = self();
    if (auto delegate = uiDelegate())
        delegate->runJavaScriptTextInputPanel(*this, prompt, defaultText, mainFrameInfo(), std::move(done));
    else
        done(std::nullopt);
}

// The handler is looked up by scheme for each task, and the task then belongs to the handler,
// which answers it in its own time.
void WebView::engineStartURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) {
    auto guard = self();
    if (auto handler = m_configuration.urlSchemeHandlerForURLScheme(scheme)) {
        handler->startURLSchemeTask(*this, std::move(task));
        return;
    }
    // A scheme without a handler fails right away, so the load ends instead of waiting for an
    // answer.
    task->didFailWithError(fnd::Error{kURLErrorDomain, kURLErrorUnsupportedURL, "unsupported URL"});
}

// With no handler for the scheme there is nobody to tell, and the call is ignored.
void WebView::engineStopURLSchemeTask(const std::string& scheme, std::shared_ptr<URLSchemeTask> task) {
    auto guard = self();
    if (auto handler = m_configuration.urlSchemeHandlerForURLScheme(scheme))
        handler->stopURLSchemeTask(*this, std::move(task));
}

void WebView::engineDidBeginDragging() {
    scrollViewWillBeginDragging();
}

void WebView::engineDidEndDragging(bool willDecelerate) {
    scrollViewDidEndDragging(willDecelerate);
}

// No delegate means yes here, unlike the context menu and the history gesture, where it means no.
bool WebView::engineEnterFullScreen() {
    auto guard = self();
    auto delegate = uiDelegate();
    return !delegate || delegate->shouldEnterFullScreen(*this);
}

// True keeps the engine from showing its own menu, so a view without a delegate gets the engine's.
bool WebView::engineContextMenu(const ElementInfo& element) {
    auto guard = self();
    auto delegate = uiDelegate();
    return delegate && delegate->contextMenuForElement(*this, element);
}

void WebView::engineDidChangeContentSize(ui::Size contentSize) {
    m_contentSize = contentSize;
}

// The way back from setContentOffset: the engine already has this offset, so it is only stored and
// passed to the delegate.
void WebView::engineDidScroll(ui::Point contentOffset) {
    if (contentOffset == m_contentOffset) return;
    m_contentOffset = contentOffset;
    auto guard = self();
    if (auto delegate = scrollViewDelegate()) delegate->scrollViewDidScroll(*this);
}

void WebView::setRefreshHeader(ui::RefreshHeaderPtr header) {
    // When replaceInHost returns false, the view is left as it is. Otherwise m_refreshHeader is
    // the header to place below.
    if (!ui::RefreshHeader::replaceInHost(m_refreshHeader, std::move(header), this)) return;
    // The header slides in from the top edge; nothing of it shows above the page.
    setClipsToBounds(true);
    addSubview(m_refreshHeader);
    placeRefreshHeader();
}

// The header takes its width from the bounds, so it is placed again after each layout.
void WebView::layoutSubviews() {
    ui::View::layoutSubviews();
    placeRefreshHeader();
}

void WebView::placeRefreshHeader() {
    if (!m_refreshHeader) return;
    // The header slides down over the top of the page by the pull, and hides when nothing is pulled.
    const double h = m_refreshHeader->height();
    // With a height of 60, a pull of 20 puts the top at -40, so the lower 20 show. A pull of 60 or
    // more puts it at 0, and the header goes no further down.
    m_refreshHeader->setFrame({0, std::min(m_pull, h) - h, bounds().width(), h});
    m_refreshHeader->setHidden(m_pull <= 0);
}

// A negative y is a pull, so -60 becomes a pull of 60 and a positive y becomes 0. The header is
// moved but not told of a change.
void WebView::setRefreshContentOffset(ui::Point offset) {
    m_pull = std::max(0.0, -offset.y);
    placeRefreshHeader();
}

void WebView::engineDidScrollWheel(double deltaY, bool ended) {
    scrollWheel(deltaY, ended);
}

// A wheel has no finger to lift, so a pull is put together from single events: the first upward
// one at the top starts it, later ones change its length, and an end event or a pause ends it.
void WebView::scrollWheel(double deltaY, bool ended) {
    if (!m_refreshHeader) return;
    if (ended) return endPull();
    // During a refresh further wheel events leave the pull alone, so the header stays where it is.
    if (m_refreshHeader->isRefreshing()) return;
    if (!m_pulling) {
        // Only upward scrolling at the page's top starts a pull.
        if (deltaY >= 0 || m_contentOffset.y > 0) return;
        // Asked only when a pull starts; once under way, the pull is not checked again.
        if (m_pullAllowed && !m_pullAllowed()) return;
        m_pulling = true;
    }
    auto guard = self();
    // Upward events are negative and lengthen the pull: from 0, a delta of -30 gives 30, and +10
    // then gives 20. It cannot fall below 0.
    m_pull = std::max(0.0, m_pull - deltaY);
    placeRefreshHeader();
    m_refreshHeader->scrollViewContentOffsetDidChange();
    // Each event starts the wait anew, so the pull ends only after a pause of kWheelReleaseDelay.
    if (m_pullTimer) fnd::Scheduler::main().cancel(m_pullTimer);
    // Held weakly, so a waiting timer does not keep the view alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    m_pullTimer = fnd::Scheduler::main().after(kWheelReleaseDelay, [weak] {
        if (auto view = std::static_pointer_cast<WebView>(weak.lock())) {
            // This timer has fired, so its id is cleared before endPull, which would otherwise
            // cancel it.
            view->m_pullTimer = 0;
            view->endPull();
        }
    });
}

// Reached from an end event or from the timer, whichever comes first. The second call finds
// m_pulling false and changes nothing more.
void WebView::endPull() {
    if (m_pullTimer) fnd::Scheduler::main().cancel(m_pullTimer);
    m_pullTimer = 0;
    if (!m_pulling || !m_refreshHeader) return;
    auto guard = self();
    // Cleared before the header is told, so a call to endPull from inside the header's reaction
    // returns early.
    m_pulling = false;
    // The header learns of the release first, because it may begin refreshing in response. Only
    // afterwards does isRefreshing tell whether the pull stays open or goes back to 0.
    m_refreshHeader->scrollViewPanStateDidChange();
    // Not refreshing: the page goes back.
    if (!m_refreshHeader->isRefreshing()) {
        m_pull = 0;
        m_refreshHeader->scrollViewContentOffsetDidChange();
    }
    // Needed in both cases: it hides the header after a cancelled pull and puts it in place for a
    // refresh.
    placeRefreshHeader();
}

} // namespace portico::webview
