/*
 * Runs one WebKitWebView for an EngineClient: calls go down to WebKitGTK, and its signals come
 * back in the web view API's types. The constructor makes the context, session, content manager
 * and settings before the view that is built from them, and connects signals that the destructor
 * must disconnect before the engine goes. Much of the state follows one load: the application's
 * order marks it, the load, policy and address signals decide when the client hears of its start,
 * and m_provisionalURL stands in for the view's address meanwhile. Answers to policies, dialogs
 * and scripts may come after the signal or call has returned.
 */
#include "gtk/WebKitEngine.h"

#include "gtk/Guarded.h"
#include "gtk/WebKitConversions.h"
#include "gtk/WebKitDataStore.h"
#include "gtk/WebKitDownloads.h"
#include "gtk/WebKitSchemeTask.h"
#include "gtk/WebKitWidget.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewConfiguration.h"
#include "platform/webview/WebsiteDataStore.h"

#include <map>
#include <optional>
#include <utility>

namespace portico::gtk {

using namespace portico::webview;

namespace {

constexpr const char* kEngineKey = "portico-webkit-engine";
constexpr const char* kArea = kWebKitLogArea;
// The engine's own handler for the page's scroll position (names starting "portico-" are reserved).
constexpr const char* kScrollHandler = "portico-scroll";
// Reports the top frame's scroll position (at most once per frame time), the size of its content,
// and the user's moves of the page: a run of scroll steps is one drag, ended after 150 ms without a
// step (the desktop's wheel has no deceleration).
constexpr const char* kScrollReporter = R"JS((function () {
  if (self !== top) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers['portico-scroll'];
  if (!handler) return;
  var pending = false, moving = false, idle = 0, lastW = -1, lastH = -1;
  function post(report) { handler.postMessage(JSON.stringify(report)); }
  function position() { post({ x: window.scrollX, y: window.scrollY }); }
  function size() {
    var e = document.scrollingElement || document.documentElement;
    if (!e) return;
    var w = e.scrollWidth, h = e.scrollHeight;
    if (w === lastW && h === lastH) return;
    lastW = w; lastH = h;
    post({ w: w, h: h });
  }
  addEventListener('scroll', function () {
    if (!moving) { moving = true; size(); post({ phase: 'begin' }); }
    clearTimeout(idle);
    idle = setTimeout(function () { moving = false; position(); post({ phase: 'end' }); }, 150);
    if (pending) return;
    pending = true;
    setTimeout(function () { pending = false; position(); }, 16);
  }, { passive: true, capture: true });
  addEventListener('resize', size);
  // Reading the size lays the whole document out at once, and these listeners run before the page's
  // own: read in the event, a page of several megabytes would hold its load event and its handlers
  // for seconds. The observer reports after the engine's own layouts (the first one included); the
  // load's reading waits for a task of its own, for content that overflows the page's box.
  addEventListener('load', function () { setTimeout(size, 0); });
  document.addEventListener('DOMContentLoaded', function () {
    if (typeof ResizeObserver === 'function') new ResizeObserver(size).observe(document.documentElement);
  });
})();)JS";

// The string is static because callers hand on the bare pointer, which must stay valid after this
// returns.
const char* bridgeWorld() {
    static const std::string name(UserContentController::kBridgeWorldName);
    return name.c_str();
}

// --- Script dialogs ---

// A script panel. Answered while its signal is being handled, it is settled in place; answered
// later, it is kept (referenced) until then, and closed with its defaults when the answer never
// comes.
struct DialogState {
    // Shared by onScriptDialog and the callback given to the client. The four flags keep two
    // rules: the first answer is the only one applied, and a panel kept beyond its signal is
    // closed once and then released.
    explicit DialogState(WebKitScriptDialog* d) : dialog(d) {}
    ~DialogState() {
        // Reached when the last copy of the client's callback is dropped. Only a kept panel
        // carries a reference of ours; it is closed first and released after, since the release
        // may be its end.
        if (kept) {
            finish();
            webkit_script_dialog_unref(dialog);
        }
    }
    // Called when the signal handler is done with the delegate: keeps the panel open for a later answer.
    static void leaveSignal(const std::shared_ptr<DialogState>& state) {
        // From here on an answer has to close the panel itself.
        state->inSignal = false;
        // A count above 1 means that a copy of the callback still holds the state beside the
        // signal handler's own pointer, so an answer can still come. At 1 nobody is left to
        // answer, and the panel ends with its signal.
        if (!state->answered && state.use_count() > 1) {
            webkit_script_dialog_ref(state->dialog);
            state->kept = true;
        }
    }
    template <class Apply> void answer(Apply&& apply) {
        // A second answer changes nothing, whichever way the first one went.
        if (std::exchange(answered, true)) return;
        apply(dialog);
        // Within the signal no close is needed, because the engine ends a panel that nobody
        // referenced once the handler returns.
        if (!inSignal) finish();
    }
    void finish() {
        // A kept panel that is answered comes here twice, from answer and then from the
        // destructor; the exchange lets only the first close it.
        if (!std::exchange(closed, true)) webkit_script_dialog_close(dialog);
    }
    WebKitScriptDialog* dialog;
    bool inSignal = true;
    bool answered = false;
    bool kept = false;
    bool closed = false;
};

// Data of one message handler's connection, deleted by the destroy notify of that connection. The
// engine pointer is not owned: the engine's destructor disconnects these handlers, so none is
// called with a dead engine.
struct HandlerData {
    WebKitEngine* engine;
    std::string name;
};

// Travels through one asynchronous script call and is freed in its callback. alive expires when
// the engine's destructor resets m_alive, and functionCall picks the finish function that matches
// the call.
struct ScriptCall {
    std::weak_ptr<bool> alive;
    ScriptCompletion completion;
    bool functionCall;
};

} // namespace

// --- Engine ---

WebKitEngine::WebKitEngine(EngineClient& client, const WebViewConfiguration& configuration)
    : m_client(client) {
    // Views of one process pool share a WebKitWebContext. The first view to come makes it and
    // leaves it with the pool as engine data; later ones find it there.
    ProcessPool& pool = *configuration.processPool;
    auto* poolData = dynamic_cast<PoolData*>(pool.engineData());
    if (!poolData) {
        auto data = std::make_unique<PoolData>();
        data->context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new());
        poolData = data.get();
        pool.setEngineData(std::move(data));
    }
    m_context = poolData->context.copy();
    // A context accepts a scheme only once, so the pool's set records what is registered, and
    // insert reports whether the entry is new. The callback gets no engine as its data, because
    // the context can serve several views.
    for (const auto& entry : configuration.urlSchemeHandlers())
        if (poolData->schemes.insert(entry.first).second)
            webkit_web_context_register_uri_scheme(m_context.get(), entry.first.c_str(), onSchemeRequest,
                                                   nullptr, nullptr);

    // A store whose backend is of another kind has no network session to share, so the view gets
    // an ephemeral one of its own.
    auto* backend = dynamic_cast<WebKitDataStoreBackend*>(&configuration.websiteDataStore->backend());
    m_session = backend ? backend->session().copy()
                        : GObjectRef<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    refuseEngineDownloads(m_session.get());

    m_contentManager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    m_settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    // WebKitGTK has one switch for audio and video together, so any value other than None turns it
    // on for both.
    webkit_settings_set_media_playback_requires_user_gesture(
        m_settings.get(),
        configuration.mediaTypesRequiringUserActionForPlayback != AudiovisualMediaTypes::None);
    webkit_settings_set_media_playback_allows_inline(m_settings.get(),
                                                     configuration.allowsInlineMediaPlayback);

    // The context, session and content manager can be given to a view only while it is
    // constructed, which is why they are all made above.
    m_webView = GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "network-session", m_session.get(),
                     "user-content-manager", m_contentManager.get(), "settings", m_settings.get(), nullptr)));
    g_object_set_data(G_OBJECT(m_webView.get()), kEngineKey, this);
    // Handed to the script calls whose result somebody waits for. Cancelling it in the destructor
    // makes their callbacks run and free their data.
    m_cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());

    // These signals carry the bare engine pointer without a reference. The destructor finds the
    // connections again by that same pointer, so a new one on the view should keep this as its
    // data.
    GObject* view = G_OBJECT(m_webView.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "notify::is-loading", G_CALLBACK(onNotify), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(onEnterFullScreen), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    // The history list is an object of its own, so the destructor disconnects from it separately.
    g_signal_connect(webkit_web_view_get_back_forward_list(m_webView.get()), "changed",
                     G_CALLBACK(onBackForwardListChanged), this);
    // Wheel and touchpad scrolling, seen before the page sees it (the pull at the page's top).
    m_wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
    gtk_event_controller_set_propagation_phase(m_wheel, GTK_PHASE_CAPTURE);
    g_signal_connect(m_wheel, "scroll", G_CALLBACK(onWheel), this);
    g_signal_connect(m_wheel, "scroll-end", G_CALLBACK(onWheelEnd), this);
    // The view takes ownership of the controller. m_wheel is only a borrowed pointer, good for as
    // long as the view lives, and the same holds for m_historyInput below.
    gtk_widget_add_controller(GTK_WIDGET(m_webView.get()), m_wheel);
    // The desktop's back and forward (mouse buttons, Alt+arrows), offered before the page sees them.
    m_historyInput = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(m_historyInput, GTK_PHASE_CAPTURE);
    g_signal_connect(m_historyInput, "event", G_CALLBACK(onHistoryInput), this);
    gtk_widget_add_controller(GTK_WIDGET(m_webView.get()), m_historyInput);

    // Registered in the bridge world, where the scroll reporter runs, so the page's own scripts do
    // not find this handler.
    webkit_user_content_manager_register_script_message_handler(m_contentManager.get(), kScrollHandler,
                                                                bridgeWorld());
    // Kept apart from m_messageHandlerIds, because userContentDidChange disconnects everything in
    // that list and the scroll reports have to go on.
    m_scrollHandlerId = g_signal_connect_data(
        m_contentManager.get(), (std::string("script-message-received::") + kScrollHandler).c_str(),
        G_CALLBACK(onScriptMessage), new HandlerData{this, kScrollHandler},
        [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags(0));
    userContentDidChange(*configuration.userContentController);
}

WebKitEngine::~WebKitEngine() {
    // This comes before the cancel: a script callback that the cancel sets off then finds alive
    // expired and leaves its completion alone.
    m_alive.reset();
    g_cancellable_cancel(m_cancellable.get());
    GObject* view = G_OBJECT(m_webView.get());
    g_object_set_data(view, kEngineKey, nullptr);
    // With the signals gone before stop_loading below, the stopped load cannot call into a client
    // through a half-destroyed engine.
    g_signal_handlers_disconnect_by_data(view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_webView.get()), this);
    g_signal_handlers_disconnect_by_data(m_wheel, this);
    g_signal_handlers_disconnect_by_data(m_historyInput, this);
    // These connections carry a HandlerData and not this, so disconnecting by data would miss
    // them. Dropping them by id also deletes their HandlerData.
    for (gulong id : m_messageHandlerIds)
        g_signal_handler_disconnect(m_contentManager.get(), id);
    g_signal_handler_disconnect(m_contentManager.get(), m_scrollHandlerId);
    for (const auto& name : m_handlerNames)
        webkit_user_content_manager_unregister_script_message_handler(m_contentManager.get(), name.c_str(),
                                                                      bridgeWorld());
    webkit_web_view_stop_loading(m_webView.get());
    // The widget leaves the screen with its view; a window is told, other parents just lose it.
    GtkWidget* widget = GTK_WIDGET(m_webView.get());
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
        if (GTK_IS_WINDOW(parent))
            gtk_window_set_child(GTK_WINDOW(parent), nullptr);
        else
            gtk_widget_unparent(widget);
    }
}

// Null for a view that no engine marked, and for one whose engine has begun its destructor, since
// the mark is cleared there.
WebKitEngine* WebKitEngine::fromWebView(WebKitWebView* webView) {
    return static_cast<WebKitEngine*>(g_object_get_data(G_OBJECT(webView), kEngineKey));
}

// m_requestedLoad is read back from the WebKitURIRequest and not copied from request.URL, because
// the engine may write an address differently, for instance with a slash added after the host.
// onDecidePolicy compares the two for equality and needs the engine's form.
void WebKitEngine::loadRequest(const URLRequest& request) {
    if (request.HTTPMethod != "GET")
        log::debug(kArea, "the engine loads requests with GET only; method ignored: " + request.HTTPMethod);
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.URL.c_str());
    // The engine has headers only for HTTP requests; for other addresses the pointer is null and
    // the fields are left out. Replacing keeps one value for each name.
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest))
        for (const auto& [name, value] : request.allHTTPHeaderFields)
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    // The decision this load asks for is the main frame's (see onDecidePolicy).
    m_requestedLoad = text(webkit_uri_request_get_uri(uriRequest));
    // Called before the engine gets the order, so that a LOAD_STARTED arriving during the call
    // below already finds m_appLoad set.
    appLoads();
    webkit_web_view_load_request(m_webView.get(), uriRequest);
    g_object_unref(uriRequest);
}

// An empty base address goes down as null, which WebKitGTK takes as about:blank.
void WebKitEngine::loadHTMLString(const std::string& html, const std::string& baseURL) {
    appLoads();
    webkit_web_view_load_html(m_webView.get(), html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

// The common path of scripts and function calls. With functionCall the source is the body of an
// asynchronous function and arguments are its named values; otherwise source is evaluated as it
// stands and arguments are ignored. Without a completion a script's error goes unreported as well.
void WebKitEngine::runScript(bool functionCall, const std::string& source, const fnd::Value& arguments,
                             ScriptCompletion completion) {
    if (!completion) {
        // Nobody wants the result: the engine need not convert it or send it back.
        if (functionCall)
            webkit_web_view_call_async_javascript_function(m_webView.get(), source.c_str(), -1,
                                                           variantFrom(arguments), nullptr, nullptr, nullptr,
                                                           nullptr, nullptr);
        else
            webkit_web_view_evaluate_javascript(m_webView.get(), source.c_str(), -1, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
        return;
    }
    // Belongs to the callback from here on. The callback runs once, also after a cancel, so the
    // block is freed in either case.
    auto* call = new ScriptCall{m_alive, std::move(completion), functionCall};
    auto finished = [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
        GError* error = nullptr;
        WebKitWebView* webView = WEBKIT_WEB_VIEW(object);
        JSCValue* value = call->functionCall
                              ? webkit_web_view_call_async_javascript_function_finish(webView, result, &error)
                              : webkit_web_view_evaluate_javascript_finish(webView, result, &error);
        // Adopted at once, so the value is released on every way out. After an error it is null,
        // and valueFrom is not called with it.
        auto owned = GObjectRef<JSCValue>::adopt(value);
        std::optional<fnd::Result<fnd::Value>> answer;
        if (error) {
            answer.emplace(scriptError(error));
            g_error_free(error);
        } else {
            answer.emplace(valueFrom(value));
        }
        // Checked only after the finish function has run, since the result or error must be taken
        // over and freed even when the engine is gone. Then the completion alone is skipped.
        if (!call->alive.lock() || !call->completion) return;
        guarded(kArea, "script completion", [&] { call->completion(std::move(*answer)); });
    };
    // The length -1 has the engine read the source up to its terminating null, so anything after a
    // null character inside the source would not run.
    if (functionCall)
        webkit_web_view_call_async_javascript_function(m_webView.get(), source.c_str(), -1,
                                                       variantFrom(arguments), nullptr, nullptr,
                                                       m_cancellable.get(), finished, call);
    else
        webkit_web_view_evaluate_javascript(m_webView.get(), source.c_str(), -1, nullptr, nullptr,
                                            m_cancellable.get(), finished, call);
}

void WebKitEngine::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    runScript(false, script, fnd::Value(), std::move(completion));
}

// Runs in the bridge world beside the relay scripts and not among the page's own globals. No
// callback is given, so a failing script goes unnoticed here.
void WebKitEngine::evaluateBridgeScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(m_webView.get(), script.c_str(), -1, bridgeWorld(), nullptr, nullptr,
                                        nullptr, nullptr);
}

void WebKitEngine::callAsyncJavaScript(const std::string& functionBody, const fnd::Value& arguments,
                                       ScriptCompletion completion) {
    // The engine takes arguments by name, so a value that is not an object, null included, is
    // replaced with an empty object.
    runScript(true, functionBody, arguments.is_object() ? arguments : fnd::Value::object(),
              std::move(completion));
}

void WebKitEngine::goBack() {
    appLoads();
    webkit_web_view_go_back(m_webView.get());
}
void WebKitEngine::goForward() {
    appLoads();
    webkit_web_view_go_forward(m_webView.get());
}

// The identifier is an item's address, as backForwardList handed it out. It is only compared with
// the items the list holds now and never dereferenced, so an item that has left the list makes
// this do nothing. Offsets count from the current item: with three entries the search runs from -3
// to 3, which covers the list wherever the current one stands.
void WebKitEngine::goToBackForwardListItem(std::uint64_t identifier) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_webView.get());
    const auto length = static_cast<int>(webkit_back_forward_list_get_length(list));
    for (int offset = -length; offset <= length; ++offset) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset);
        if (item && reinterpret_cast<std::uintptr_t>(item) == identifier) {
            // Marked only once the item is found. A mark without a load would make the page's next
            // own load pass for the application's.
            appLoads();
            webkit_web_view_go_to_back_forward_list_item(m_webView.get(), item);
            return;
        }
    }
}

void WebKitEngine::reload() {
    appLoads();
    webkit_web_view_reload(m_webView.get());
}
void WebKitEngine::stopLoading() {
    // Clears the pending start and the provisional address before the engine reports the stopped
    // load. It also raises m_loadOrders, which is how onDecidePolicy notices a stop made while the
    // client was being told of a start.
    stopsLoad();
    webkit_web_view_stop_loading(m_webView.get());
}

void WebKitEngine::setCustomUserAgent(const std::string& userAgent) {
    // Null puts the engine's own agent back in force.
    webkit_settings_set_user_agent(m_settings.get(), userAgent.empty() ? nullptr : userAgent.c_str());
}

std::string WebKitEngine::defaultUserAgent() const {
    // A fresh settings object holds the engine's own agent.
    auto fresh = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    return text(webkit_settings_get_user_agent(fresh.get()));
}

// Brings the content manager in line with the controller. Scripts are all removed and added again,
// while message handlers are compared by name first, so a change of scripts alone leaves them
// connected.
void WebKitEngine::userContentDidChange(const UserContentController& controller) {
    WebKitUserContentManager* manager = m_contentManager.get();
    webkit_user_content_manager_remove_all_scripts(manager);
    auto add = [&](const std::string& source, bool mainFrameOnly, UserScriptInjectionTime time,
                   ContentWorld world) {
        const auto frames =
            mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
        const auto when = time == UserScriptInjectionTime::AtDocumentStart
                              ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                              : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
        WebKitUserScript* script =
            world == ContentWorld::Bridge
                ? webkit_user_script_new_for_world(source.c_str(), frames, when, bridgeWorld(), nullptr,
                                                   nullptr)
                : webkit_user_script_new(source.c_str(), frames, when, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        // The manager keeps its own reference to the script; this drops the one from its creation.
        webkit_user_script_unref(script);
    };
    // remove_all_scripts took the engine's own scripts too, so they are added again on each
    // change. They go in ahead of the controller's scripts, and the relays go into every frame
    // while the scroll reporter stays in the top one.
    add(UserContentController::relayScript(), false, UserScriptInjectionTime::AtDocumentStart,
        ContentWorld::Bridge);
    add(UserContentController::pageRelayScript(), false, UserScriptInjectionTime::AtDocumentStart,
        ContentWorld::Page);
    add(kScrollReporter, true, UserScriptInjectionTime::AtDocumentStart, ContentWorld::Bridge);
    for (const auto& script : controller.userScripts())
        add(script.source, script.forMainFrameOnly, script.injectionTime, script.world);

    const auto names = controller.scriptMessageHandlerNames();
    const std::set<std::string> wanted(names.begin(), names.end());
    if (wanted == m_handlerNames) return;
    // Signals are disconnected for all the old names and connected anew for the wanted ones, but
    // registrations change only where the sets differ. Going from a and b to b and c unregisters
    // a, leaves b registered and registers c.
    for (gulong id : m_messageHandlerIds)
        g_signal_handler_disconnect(manager, id);
    m_messageHandlerIds.clear();
    for (const auto& name : m_handlerNames)
        if (!wanted.count(name))
            webkit_user_content_manager_unregister_script_message_handler(manager, name.c_str(),
                                                                          bridgeWorld());
    for (const auto& name : wanted) {
        if (!m_handlerNames.count(name) && !webkit_user_content_manager_register_script_message_handler(
                                               manager, name.c_str(), bridgeWorld())) {
            log::warn(kArea, "could not register the script message handler " + name);
            continue;
        }
        // The detail after the colons limits the connection to messages for this name, so
        // onScriptMessage learns the name from its HandlerData.
        const std::string signal = "script-message-received::" + name;
        m_messageHandlerIds.push_back(g_signal_connect_data(
            manager, signal.c_str(), G_CALLBACK(onScriptMessage), new HandlerData{this, name},
            [](gpointer data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags(0)));
    }
    m_handlerNames = wanted;
}

void WebKitEngine::setAllowsBackForwardNavigationGestures(bool allows) {
    // WebKitGTK's swipe between pages keeps a full-window picture of every page left behind (about
    // 1 MB each, for up to a hundred history entries) and takes it on the main thread at each
    // navigation; the web view keeps the property, the engine does not turn that swipe on.
    (void)allows;
}

// to_string writes six decimals, so an offset of (0, 120.5) becomes
// window.scrollTo(0.000000,120.500000). No completion is passed, so the engine sends no result
// back.
void WebKitEngine::setContentOffset(ui::Point offset) {
    const std::string script =
        "window.scrollTo(" + std::to_string(offset.x) + "," + std::to_string(offset.y) + ");undefined";
    runScript(false, script, fnd::Value(), {});
}

std::string WebKitEngine::URL() const {
    // Between the start the client was told of and the commit, the view still reports the page it
    // shows. The provisional address answers for the new load during that time.
    if (m_provisionalURL) return *m_provisionalURL;
    return text(webkit_web_view_get_uri(m_webView.get()));
}
std::string WebKitEngine::title() const {
    return text(webkit_web_view_get_title(m_webView.get()));
}
double WebKitEngine::estimatedProgress() const {
    return webkit_web_view_get_estimated_load_progress(m_webView.get());
}
bool WebKitEngine::isLoading() const {
    return webkit_web_view_is_loading(m_webView.get());
}

bool WebKitEngine::canGoBack() const {
    return webkit_web_view_can_go_back(m_webView.get());
}
bool WebKitEngine::canGoForward() const {
    return webkit_web_view_can_go_forward(m_webView.get());
}

// Copies the engine's history into plain values. The back list runs from the oldest page to the
// nearest, and the forward list from the nearest onwards.
BackForwardList WebKitEngine::backForwardList() const {
    BackForwardList out;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(m_webView.get());
    auto convert = [](WebKitBackForwardListItem* item) {
        BackForwardListItem out;
        // The item's address serves as its identifier; goToBackForwardListItem looks for the same
        // address later.
        out.identifier = reinterpret_cast<std::uintptr_t>(item);
        out.URL = text(webkit_back_forward_list_item_get_uri(item));
        out.initialURL = text(webkit_back_forward_list_item_get_original_uri(item));
        out.title = text(webkit_back_forward_list_item_get_title(item));
        return out;
    };
    if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list))
        out.currentItem = convert(current);
    const auto length = static_cast<int>(webkit_back_forward_list_get_length(list));
    // length counts the whole list, so some offsets lie outside it and give null. With two pages
    // back, the current one and one forward, length is 4: offsets -4 and -3 are skipped, and -2
    // and -1 are added in that order.
    for (int offset = -length; offset < 0; ++offset)
        if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset))
            out.backList.push_back(convert(item));
    for (int offset = 1; offset <= length; ++offset)
        if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, offset))
            out.forwardList.push_back(convert(item));
    return out;
}

// --- Signals ---

gboolean WebKitEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // Held until answered; the answer may come after this signal has returned.
    auto held = std::make_shared<GObjectRef<WebKitPolicyDecision>>(
        GObjectRef<WebKitPolicyDecision>::retain(decision));
    // Copying this callback copies the shared pointer, so the decision stays referenced until the
    // last copy is gone.
    auto answer = [held](bool use) {
        if (use)
            webkit_policy_decision_use(held->get());
        else
            webkit_policy_decision_ignore(held->get());
    };
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        NavigationAction converted =
            actionFrom(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
        // WebKitGTK names no target frame, but the first decision for the address the application
        // itself asked to load is that load's, in the main frame.
        if (converted.targetFrame && !converted.targetFrame->isMainFrameKnown && !converted.isRedirect &&
            self->m_requestedLoad && *self->m_requestedLoad == converted.request.URL) {
            converted.targetFrame->isMainFrame = true;
            converted.targetFrame->isMainFrameKnown = true;
            // Used once. A later navigation to the same address, such as a frame's, is not to be
            // taken for the main frame's load.
            self->m_requestedLoad.reset();
        }
        DecisionHandler<NavigationActionPolicy> handler(
            [answer](NavigationActionPolicy policy) { answer(policy == NavigationActionPolicy::Allow); },
            NavigationActionPolicy::Cancel);
        guarded(kArea, "navigation decision",
                [&] { self->m_client.engineDecidePolicyForNavigationAction(converted, std::move(handler)); });
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        NavigationResponse converted = responseFrom(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        // A load that the page began is normally still untold here. The main frame's response
        // supplies its address, and the client hears of the start before it is asked about the
        // response.
        if (converted.isForMainFrame && self->m_startPending) {
            // tellStart calls the client, which may order another load or a stop from inside that
            // call. If the counter was 4 before and the client loads something, it is 5
            // afterwards, and the difference shows that this response belongs to a load already
            // given up.
            const unsigned orders = self->m_loadOrders;
            self->tellStart(converted.response.URL);
            // The start stopped this load or asked for another one: its answer is not wanted.
            if (self->m_loadOrders != orders) {
                answer(false);
                return TRUE;
            }
        }
        // A page the engine cannot show is not shown as text: like the phone's engine, the load is
        // interrupted (kWebKitErrorFrameLoadInterruptedByPolicyChange) even when it was allowed.
        const bool canShow = converted.canShowMIMEType;
        DecisionHandler<NavigationResponsePolicy> handler(
            [answer, canShow](NavigationResponsePolicy policy) {
                answer(policy == NavigationResponsePolicy::Allow && canShow);
            },
            NavigationResponsePolicy::Cancel);
        guarded(kArea, "response decision", [&] {
            self->m_client.engineDecidePolicyForNavigationResponse(converted, std::move(handler));
        });
        return TRUE;
    }
    }
    // FALSE leaves any other kind of decision to the engine's default.
    return FALSE;
}

// An application's load is told at LOAD_STARTED. A load the page began only sets m_startPending
// there, and the first sign of it that follows tells the start: the main frame's response, a
// changed address, the commit, or a failure that is not a cancellation.
void WebKitEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        self->m_loadFailed = false;
        self->m_provisionalURL.reset();
        self->m_startPending = true;
        // The exchange uses the mark up, so the next load counts as the page's own unless appLoads
        // runs again. The provisional address was reset above, so URL() gives the view's own.
        if (std::exchange(self->m_appLoad, false)) self->tellStart(self->URL());
        break;
    case WEBKIT_LOAD_REDIRECTED:
        guarded(kArea, "load redirected", [&] { self->m_client.engineDidReceiveServerRedirect(); });
        break;
    case WEBKIT_LOAD_COMMITTED:
        // From the commit on the view's own address holds. It has to be in force before the start
        // is told and the commit reported, since the client may read URL() in either call.
        self->dropProvisionalURL();
        if (self->m_startPending) self->tellStart(self->URL());
        guarded(kArea, "load committed", [&] { self->m_client.engineDidCommitNavigation(); });
        break;
    case WEBKIT_LOAD_FINISHED:
        // After load-failed the engine still says FINISHED; the failure was the load's end.
        if (std::exchange(self->m_loadFailed, false)) break;
        guarded(kArea, "load finished", [&] { self->m_client.engineDidFinishNavigation(); });
        break;
    }
}

gboolean WebKitEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, char*, GError* error,
                                    gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // Set for cancelled loads as well, so that the FINISHED that follows is swallowed for them
    // too.
    self->m_loadFailed = true;
    const fnd::Error converted = convertError(error);
    // Done before the client hears of the failure, so that URL() already names the page that stays
    // in view.
    self->dropProvisionalURL();
    if (converted.domain == kURLErrorDomain && converted.code == kURLErrorCancelled) {
        self->m_startPending = false; // a page's load that never showed itself is not told at all
        return TRUE;                  // a cancelled load (stopped, or replaced by another) is silent
    }
    // The view stays at the page it showed, so the start is told with that page's address, as a
    // failed start always was.
    if (self->m_startPending) self->tellStart(self->URL());
    // Before the commit the old page is still there and the failure is a provisional one. After
    // it, the new page had begun to show.
    const bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    guarded(kArea, "load failed", [&] {
        if (provisional)
            self->m_client.engineDidFailProvisionalNavigation(converted);
        else
            self->m_client.engineDidFailNavigation(converted);
    });
    return TRUE; // no engine error page
}

void WebKitEngine::onNotify(GObject*, GParamSpec* pspec, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const std::string name = g_param_spec_get_name(pspec);
    if (name == "uri") {
        // The page's load commits at the address it was told with: nothing has changed.
        const std::string uri = text(webkit_web_view_get_uri(self->m_webView.get()));
        // The exchange clears the provisional address whether or not it matches. If the client was
        // told of page b and the view arrives at b, this returns; if it arrives at c, or nothing
        // was provisional, the change is reported. No start is left untold by the return, because
        // tellStart clears m_startPending before it sets a provisional address, and LOAD_STARTED
        // resets that address when it sets the flag.
        if (std::exchange(self->m_provisionalURL, std::nullopt) == uri) return;
        guarded(kArea, "address change", [&] { self->m_client.engineDidChange(EngineProperty::URL); });
        // The view already has this address, so tellStart normally reports the start alone.
        if (self->m_startPending) self->tellStart(uri);
        return;
    }
    // Only four properties are connected to this handler; with the address dealt with and the two
    // below ruled out, progress is the one left.
    EngineProperty property = EngineProperty::EstimatedProgress;
    if (name == "title")
        property = EngineProperty::Title;
    else if (name == "is-loading")
        property = EngineProperty::Loading;
    guarded(kArea, "property change", [&] { self->m_client.engineDidChange(property); });
}

void WebKitEngine::onBackForwardListChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                            gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    guarded(kArea, "history change",
            [&] { self->m_client.engineDidChange(EngineProperty::BackForwardList); });
}

// Runs before each load, reload or history move that the application orders. It drops what is left
// of the load being replaced without reporting an address change, and m_appLoad makes the next
// LOAD_STARTED tell its start at once.
void WebKitEngine::appLoads() {
    ++m_loadOrders;
    m_appLoad = true;
    m_startPending = false;
    m_provisionalURL.reset();
}

// Unlike appLoads, this reports the address falling back to the view's own, because no new load
// follows that would report one.
void WebKitEngine::stopsLoad() {
    ++m_loadOrders;
    m_startPending = false;
    dropProvisionalURL();
}

// Without a provisional address nothing changes and the client is not called. The reset precedes
// the call, so the client reads the view's address when it asks from inside it.
void WebKitEngine::dropProvisionalURL() {
    if (!m_provisionalURL) return;
    m_provisionalURL.reset();
    guarded(kArea, "address change", [&] { m_client.engineDidChange(EngineProperty::URL); });
}

// Reports a load's start, preceded by the address change if there is one. With the view at page a
// and the page opening b, URL() is still a here, so b becomes provisional and the client reads b
// until the commit, a failure or a stop.
void WebKitEngine::tellStart(const std::string& address) {
    // Cleared before the client is called, so that signals arriving during those calls do not tell
    // the same start again.
    m_startPending = false;
    if (address != URL()) {
        m_provisionalURL = address;
        guarded(kArea, "address change", [&] { m_client.engineDidChange(EngineProperty::URL); });
    }
    guarded(kArea, "load started", [&] { m_client.engineDidStartProvisionalNavigation(); });
}

gboolean WebKitEngine::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const std::string message = text(webkit_script_dialog_get_message(dialog));
    // The client's callback captures this pointer, so the state lives as long as a copy of the
    // callback does.
    auto state = std::make_shared<DialogState>(dialog);
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        // An alert has no value to set, so its answer only marks the panel as dismissed.
        guarded(kArea, "alert", [&] {
            self->m_client.engineRunJavaScriptAlert(message,
                                                    [state] { state->answer([](WebKitScriptDialog*) {}); });
        });
        break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        guarded(kArea, "confirm", [&] {
            self->m_client.engineRunJavaScriptConfirm(message, [state](bool confirmed) {
                state->answer(
                    [&](WebKitScriptDialog* d) { webkit_script_dialog_confirm_set_confirmed(d, confirmed); });
            });
        });
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        const std::string defaultText = text(webkit_script_dialog_prompt_get_default_text(dialog));
        guarded(kArea, "prompt", [&] {
            self->m_client.engineRunJavaScriptTextInput(
                message, defaultText, [state](std::optional<std::string> text) {
                    // No text means that the user cancelled, and the panel's text is then left
                    // unset, which differs from setting an empty one.
                    state->answer([&](WebKitScriptDialog* d) {
                        if (text) webkit_script_dialog_prompt_set_text(d, text->c_str());
                    });
                });
        });
        break;
    }
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // Leaving the page is confirmed without asking the client. The panel is settled within its
        // signal and needs no leaveSignal.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
    // Comes after the client has had the chance to answer at once; a panel still open is
    // referenced here for a later answer.
    DialogState::leaveSignal(state);
    return TRUE;
}

GtkWidget* WebKitEngine::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    const NavigationAction converted = actionFrom(action, true);
    // The client gets the action with no target frame, and whatever view it makes stays its own
    // affair.
    guarded(kArea, "new window", [&] { self->m_client.engineCreateWebView(converted); });
    return nullptr; // a new web view, if any, loads the request without an opener
}

gboolean WebKitEngine::onEnterFullScreen(WebKitWebView*, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    bool allowed = true;
    guarded(kArea, "full screen", [&] { allowed = self->m_client.engineEnterFullScreen(); });
    return allowed ? FALSE : TRUE; // TRUE stops the engine's full screen; the window itself stays
}

gboolean WebKitEngine::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult* hit,
                                     gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    ElementInfo element;
    // An image inside a link fills both addresses; a spot that is neither leaves both empty.
    if (webkit_hit_test_result_context_is_image(hit))
        element.imageURL = text(webkit_hit_test_result_get_image_uri(hit));
    if (webkit_hit_test_result_context_is_link(hit))
        element.linkURL = text(webkit_hit_test_result_get_link_uri(hit));
    double x = 0, y = 0;
    // Without an event the location stays at (0, 0).
    if (GdkEvent* event = webkit_context_menu_get_event(menu)) gdk_event_get_position(event, &x, &y);
    element.location = {x, y};
    bool taken = false;
    guarded(kArea, "long press", [&] { taken = self->m_client.engineContextMenu(element); });
    // TRUE keeps the engine's own menu from opening; FALSE lets it appear.
    return taken ? TRUE : FALSE;
}

void WebKitEngine::onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* handler = static_cast<HandlerData*>(data);
    WebKitEngine* self = handler->engine;
    const std::string name = handler->name; // the handler data may go while the message is handled
    // Our private-world scripts post JSON texts; parsing the text here is far cheaper than having the
    // engine convert a posted object.
    std::optional<fnd::Value> envelope;
    // A value that is not a string leaves envelope empty, and a text that is not JSON parses to a
    // discarded value, since the last argument turns exceptions off. Both are dropped below.
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        if (text) envelope = fnd::Value::parse(text, nullptr, false);
        g_free(text);
    }
    if (!envelope || envelope->is_discarded()) {
        log::warn(kArea, "a script message that is not a JSON text was dropped: " + name);
        return;
    }
    // The engine's own reports end here, so the client never sees this name as a script message.
    if (name == kScrollHandler) {
        guarded(kArea, "scroll", [&] { self->scrollReport(*envelope); });
        return;
    }
    guarded(kArea, "script message",
            [&] { self->m_client.engineDidReceiveScriptMessage(name, std::move(*envelope)); });
}

void WebKitEngine::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer) {
    log::warn(kArea, reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web process crashed"
                                                          : "the web process was terminated");
}

// Reports the step in points without taking it from the page. Two wheel notches (dy 2) count as
// 80, while a touchpad's dy of 2.5 stays 2.5.
gboolean WebKitEngine::onWheel(GtkEventControllerScroll* controller, double, double dy, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // A wheel step scrolls the page by 40 pixels in the engine; finer (touchpad) deltas are pixels.
    const double points =
        gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL ? dy * 40 : dy;
    guarded(kArea, "wheel", [&] { self->m_client.engineDidScrollWheel(points, false); });
    return FALSE; // the page scrolls as usual
}

void WebKitEngine::onWheelEnd(GtkEventControllerScroll*, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // The end carries no distance, only the flag.
    guarded(kArea, "wheel end", [&] { self->m_client.engineDidScrollWheel(0, true); });
}

gboolean WebKitEngine::onHistoryInput(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    // The mouse's buttons 8 and 9 are back and forward; the release of a taken press is taken too.
    constexpr guint kBackButton = 8;
    constexpr guint kForwardButton = 9;
    const GdkEventType type = gdk_event_get_event_type(event);
    // Filled in only for a press that means back or forward. Every other event returns before the
    // value is read below.
    std::optional<bool> back;
    if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) {
        const guint button = gdk_button_event_get_button(event);
        if (button != kBackButton && button != kForwardButton) return FALSE;
        // The client is not asked again at the release: it shares the fate of its press, and the
        // exchange clears the mark so that the next release is not taken by mistake. Otherwise the
        // page would see a release without its press.
        if (type == GDK_BUTTON_RELEASE) return std::exchange(self->m_historyButtonTaken, false);
        back = button == kBackButton;
    } else if (type == GDK_KEY_PRESS) {
        // The mask removes the lock keys' bits, so Alt+Left still works with Num Lock on.
        // Ctrl+Alt+Left fails the exact comparison and goes to the page.
        const auto modifiers = gdk_event_get_modifier_state(event) & gtk_accelerator_get_default_mod_mask();
        const guint key = gdk_key_event_get_keyval(event);
        if (modifiers != GDK_ALT_MASK || (key != GDK_KEY_Left && key != GDK_KEY_Right)) return FALSE;
        back = key == GDK_KEY_Left;
    } else {
        return FALSE;
    }
    bool taken = false;
    guarded(kArea, "back or forward", [&] { taken = self->m_client.engineHistoryGesture(*back); });
    // Only a button press leaves a mark, since key releases are not handled here.
    if (type == GDK_BUTTON_PRESS) self->m_historyButtonTaken = taken;
    return taken ? TRUE : FALSE;
}

// Takes apart the reports of kScrollReporter. Each has one of three forms: a phase, a content size
// as w and h, or a position as x and y. A report that fits none of them is ignored.
void WebKitEngine::scrollReport(const fnd::Value& report) {
    if (!report.is_object()) return;
    auto number = [&](const char* key) -> std::optional<double> {
        // A missing key yields null, which is not a number, so it is treated like a value of the
        // wrong type.
        const fnd::Value v = report.value(key, fnd::Value());
        if (!v.is_number()) return std::nullopt;
        return v.get<double>();
    };
    const fnd::Value phase = report.value("phase", fnd::Value());
    if (phase == fnd::Value("begin")) return m_client.engineDidBeginDragging();
    if (phase == fnd::Value("end")) return m_client.engineDidEndDragging(false);
    // Both numbers must be there: a report with w 800 and h 2400 gives a size, and one with w
    // alone falls through to the position test, where it also fails.
    if (auto w = number("w"), h = number("h"); w && h) return m_client.engineDidChangeContentSize({*w, *h});
    if (auto x = number("x"), y = number("y"); x && y) m_client.engineDidScroll(ui::Point{*x, *y});
}

// --- Factory ---

std::unique_ptr<Engine> WebKitEngineFactory::createEngine(EngineClient& client,
                                                          const WebViewConfiguration& configuration) {
    return std::make_unique<WebKitEngine>(client, configuration);
}

std::unique_ptr<DataStoreBackend> WebKitEngineFactory::createDataStoreBackend(WebsiteDataStore& store) {
    return std::make_unique<WebKitDataStoreBackend>(store);
}

// One factory supplies both engines and data store backends. The engine's constructor relies on
// that pairing when it casts the store's backend to reach its session.
void installWebKitEngine() {
    Engine::setFactory(std::make_shared<WebKitEngineFactory>());
}

// Null when the web view runs on another kind of engine. The widget leaves its parent when the
// engine is destroyed, so callers should not count on it beyond the web view's life.
GtkWidget* webKitWidget(const WebView& webView) {
    auto* engine = dynamic_cast<WebKitEngine*>(&webView.engine());
    return engine ? engine->widget() : nullptr;
}

} // namespace portico::gtk
