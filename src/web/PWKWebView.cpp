// The web page container: creation, the set-up of each window, the delegate roles and the text
// operations.
#include "web/PWKWebView.h"

#include "bridge/GateAlert.h"
#include "core/MakerService.h"
#include "core/NotificationNames.h"
#include "core/ReadUrlScheme.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/webview/UserContentController.h"
#include "settings/ColorHelpers.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/JSSDKManager.h"
#include "web/JsonHelpers.h"
#include "web/LocalResource.h"
#include "web/LocalResourceRouting.h"
#include "web/LocalResourceSchemeHandler.h"
#include "web/MyDIYHeader.h"
#include "web/NavigationDecision.h"
#include "web/RootContainer.h"
#include "web/ScreenServices.h"
#include "web/WebImgBrowse.h"

#include <cstdlib>
#include <filesystem>

namespace portico {

using webview::WebView;

// Two steps are needed because setUp calls self(), and shared_from_this has no owner to share
// until make_shared has returned; run from the constructor it would throw. A container made by the
// constructor alone has no dispatcher, gesture or window.
std::shared_ptr<PWKWebView> PWKWebView::create(ui::Rect frame) {
    auto container = std::make_shared<PWKWebView>(frame);
    container->setUp();
    return container;
}

PWKWebView::PWKWebView(ui::Rect frame) : ui::View(frame) {}

PWKWebView::~PWKWebView() {
    reloadTimerRemove();
}

std::shared_ptr<PWKWebView> PWKWebView::self() {
    return std::static_pointer_cast<PWKWebView>(shared_from_this());
}

// The dispatcher is built before creatUserAgent, so that it exists before anything loads in the
// first window. Its host functions capture a plain this because the container owns the dispatcher.
// The gesture's target takes a weak pointer instead: the recogniser is held by the container, and
// a strong one would keep both alive for good.
void PWKWebView::setUp() {
    ScriptMessageDispatcher::Host host;
    host.settings = settingsLookup();
    host.originPolicy = [] { return CustomerSitePolicy::current(); };
    host.showGateAlert = [this](AlertForm form, const std::string& message) {
        showGateAlert(*this, form, message);
    };
    // Runs one row of the command table. A row without a handler is passed over, and a
    // std::exception from a handler ends here as a log line, so one failing command does not
    // unwind into the code that delivers the page's message.
    host.run = [this](const BridgeCommand& row, const fnd::Value& body) {
        if (!row.handler) return;
        try {
            BridgeCall call(body, *this);
            row.handler(call);
        } catch (const std::exception& e) {
            log::error("bridge", "the command " + row.name + " failed: " + e.what());
        }
    };
    host.playVideo = [this](const std::string& url) { playVideo(url); };
    m_dispatcher =
        std::make_unique<ScriptMessageDispatcher>(BridgeCommandTable::shareInstance(), std::move(host));

    // The first window has its user agent before anything loads in it.
    creatUserAgent();

    m_panGesture = std::make_shared<ui::PanGestureRecognizer>();
    std::weak_ptr<PWKWebView> weak = self();
    m_panGesture->addTarget([weak](ui::GestureRecognizer& recognizer) {
        if (auto container = weak.lock())
            container->panGRAct(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    m_panGesture->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    addGestureRecognizer(m_panGesture);
}

// With a window on the stack this only returns the top one. On an empty stack it makes the first
// window and, along with it, the parts the container has once: settings fields, notification
// observers and the progress bar. Until the push_back below the stack is still empty, so nothing
// called on the way may ask for myWebView() again, or a further window would be made.
std::shared_ptr<WebView> PWKWebView::myWebView() {
    if (!m_webArray.empty()) return m_webArray.back().webView;

    if (settingOn("isReadResource")) wkRegisterScheme();
    m_bridgeFields.isOpenOtherApp = settingOn("isOpenOtherApp");
    m_webArray.clear();
    hiddenHudPro = static_cast<float>(fnd::floatValue(setting("HiddeHUDProgress")));
    hiddeLunchImgPro = static_cast<float>(fnd::floatValue(setting("HiddeLunchImgProsess")));
    startY = -10;

    auto window = makeWindow(true);

    std::weak_ptr<PWKWebView> weak = self();
    m_orientationObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationDidChangeStatusBarOrientationNotification, [weak](const fnd::Notification&) {
            if (auto container = weak.lock()) container->statusBarOrientationChange();
        });
    // The payload is copied out because the notification reference is good only during the call.
    // payResult then runs in a later turn of the main queue, not inside the poster's call, and the
    // container is looked up only at that point, so a result that arrives after it has gone is
    // dropped.
    m_payResultObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kPayResult, [weak](const fnd::Notification& n) {
            auto object = n.object;
            fnd::Scheduler::main().async([weak, object] {
                if (auto container = weak.lock()) container->payResult(object);
            });
        });

    // The bar is made even when the settings keep it hidden, since placeProgressView moves this
    // one view from window to window and does nothing without it. Its colours are read only when
    // it is shown.
    m_progressView = std::make_shared<ui::ProgressView>(ui::Rect{0, 0, width(), 2});
    m_progressView->setHidden(true);
    m_bridgeFields.navAlpha = fnd::floatValue(setting("NavBarAlpha"));
    if (progressBarShown()) {
        m_progressView->setHidden(false);
        m_progressView->setProgressTintColor(progressColor("ProgressColor"));
        m_progressView->setTrackTintColor(progressColor("TrackColor"));
    }
    placeProgressView(*window);

    window->setTag(0);
    addSubview(window);
    window->setConstraints(ui::Constraints::fill());
    // The entry goes onto the stack before it is observed, because observeWindow writes its tokens
    // into the stored entry.
    m_webArray.push_back(WindowEntry{window, std::nullopt, {}, {}});
    observeWindow(m_webArray.back());

    // Both flags start from the same setting. The pull check of each window reads canRefresh at
    // the moment of the pull, so a later change of the field works without making the window
    // again.
    m_bridgeFields.canRefresh = m_bridgeFields.refState = settingOn("is_Refresh");
    setNeedsLayout();
    return window;
}

// Changes only the stack: a null window is ignored, an empty stack gets its first entry, and
// otherwise the top entry takes the new window and keeps its title. The window is not given
// delegates or put into the view tree here. Once an entry exists, myWebView() returns it and skips
// the first-window set-up.
void PWKWebView::setMyWebView(std::shared_ptr<WebView> webView) {
    if (!webView) return;
    if (m_webArray.empty()) {
        m_webArray.push_back(WindowEntry{std::move(webView), std::nullopt, {}, {}});
        observeWindow(m_webArray.back());
    } else {
        m_webArray.back().webView = std::move(webView);
        observeWindow(m_webArray.back());
    }
}

// Builds a fresh configuration and controller for one window. With "playMusicauto" on, no media
// waits for the user; with it off, the first window holds back audio only and an extra window
// holds back all media.
webview::WebViewConfiguration PWKWebView::makeConfiguration(bool firstWindow) {
    webview::WebViewConfiguration configuration;
    const bool autoplay = settingOn("playMusicauto");
    if (autoplay)
        configuration.mediaTypesRequiringUserActionForPlayback = webview::AudiovisualMediaTypes::None;
    else
        configuration.mediaTypesRequiringUserActionForPlayback =
            firstWindow ? webview::AudiovisualMediaTypes::Audio : webview::AudiovisualMediaTypes::All;
    configuration.allowsInlineMediaPlayback = true;
    configuration.allowsAirPlayForMediaPlayback = true;
    configuration.setURLSchemeHandler(std::make_shared<LocalResourceSchemeHandler>(),
                                      CustomerSitePolicy::kLocalResourceScheme);

    auto controller = std::make_shared<webview::UserContentController>();
    std::weak_ptr<PWKWebView> weak = self();
    // The handlers hold the container weakly: it owns the window, which holds this configuration
    // and so the controller and its handlers, and a strong pointer would close that ring. A
    // message without a web view is dropped, because the controller passed on is reached through
    // it.
    for (const char* name : {kBridgeMessageName, kVideoMessageName, kNewWindowsMessageName}) {
        controller->addRelayedScriptMessageHandler(
            [weak](const webview::ScriptMessage& message) {
                auto container = weak.lock();
                if (!container || !message.webView) return;
                container->userContentController(message.webView->userContentController(), message);
            },
            name);
    }
    WebImgBrowse::registImgBrowse(*controller);
    JSSDKManager::loadJSSDK(*controller);

    // Turns off the engine's own callout on a long press, so that it does not compete with the
    // container's menu. "ShieldLongPress" is among the keys that longPressFeaturesOn checks, so
    // with that setting on, this script and the next are both added.
    if (longPressFeaturesOn()) {
        controller->addUserScript(
            webview::UserScript("document.documentElement.style.webkitTouchCallout='none';",
                                webview::UserScriptInjectionTime::AtDocumentStart, false));
    }
    // This one waits for the end of the document because it appends to document.body, which does
    // not exist yet when the document starts.
    if (settingOn("ShieldLongPress")) {
        controller->addUserScript(webview::UserScript(
            "var style = document.createElement('style');"
            "style.type = 'text/css';"
            "var cssContent = "
            "document.createTextNode('body{-webkit-user-select:none;-webkit-user-drag:none;}');"
            "style.appendChild(cssContent);"
            "document.body.appendChild(style);",
            webview::UserScriptInjectionTime::AtDocumentEnd, false));
    }
    configuration.userContentController = controller;
    return configuration;
}

// Returns a window that is configured and wired to the container but is neither on the stack nor
// in the view tree; the caller does both and then observes it.
std::shared_ptr<WebView> PWKWebView::makeWindow(bool firstWindow) {
    auto window = std::make_shared<WebView>(bounds(), makeConfiguration(firstWindow));
    auto me = self();
    window->setNavigationDelegate(std::static_pointer_cast<webview::NavigationDelegate>(me));
    window->setUIDelegate(std::static_pointer_cast<webview::UIDelegate>(me));
    window->setScrollViewDelegate(std::static_pointer_cast<webview::WebScrollViewDelegate>(me));
    // The engine's own back and forward swipes, while the swipe function is 1.
    auto root = RootContainer::shared();
    // Read once, as the window is made; without a root container the engine's swipes stay off.
    window->setAllowsBackForwardNavigationGestures(root && root->swipeFunction() == 1);
    addHistorySwipes(*window);
    window->setContentInsetAdjustmentBehavior(webview::ContentInsetAdjustmentBehavior::Never);
    // Pulling the page down reloads it, while pulling is on.
    std::weak_ptr<PWKWebView> weak = me;
    window->setRefreshHeader(ui::RefreshHeader::headerWithRefreshingBlock<MyDIYHeader>([weak] {
        if (auto container = weak.lock()) container->reload();
    }));
    window->setPullAllowed([weak] {
        auto container = weak.lock();
        return container && container->bridgeFields().canRefresh;
    });
    LocalResourceRouting::windowCreated(*window);
    return window;
}

// Each pair names a property and the place in the entry where its token is kept, so calling this
// again for an entry replaces its three observations. The callback captures the property and a
// weak container, not the entry, because the vector may move its entries when windows are added or
// removed.
void PWKWebView::observeWindow(WindowEntry& entry) {
    std::weak_ptr<PWKWebView> weak = self();
    for (const auto& watched :
         {std::pair{webview::WebViewProperty::EstimatedProgress, &entry.progressObservation},
          std::pair{webview::WebViewProperty::URL, &entry.urlObservation},
          std::pair{webview::WebViewProperty::Title, &entry.titleObservation}}) {
        const auto property = watched.first;
        *watched.second = entry.webView->observe(property, [weak, property](WebView& webView) {
            if (auto container = weak.lock()) container->observeValueForKeyPath(property, webView);
        });
    }
}

// The bar belongs to one window at a time, so it leaves its old parent first. It is pinned at left
// and right without a width and therefore follows the width of the window.
void PWKWebView::placeProgressView(WebView& window) {
    if (!m_progressView) return;
    m_progressView->removeFromSuperview();
    window.addSubview(m_progressView);
    ui::Constraints pins;
    pins.top = ui::Pin::fixed(0);
    pins.left = ui::Pin::fixed(0);
    pins.right = ui::Pin::fixed(0);
    pins.height = ui::Pin::fixed(2);
    m_progressView->setConstraints(pins);
}

// Both must hold: "LoadType" equal to the text "0", and "is_hud" on.
bool PWKWebView::progressBarShown() {
    return setting("LoadType") == fnd::Value("0") && settingOn("is_hud");
}

ui::Color PWKWebView::progressColor(const char* key) {
    // Only a text names a colour here; anything else leaves the bar black.
    auto value = setting(key);
    return value.is_string() ? colorWithHexNumber(value.get<std::string>()) : ui::Color::black();
}

bool PWKWebView::longPressFeaturesOn() {
    for (const char* key : {"is_qcode", "ShieldLongPress", "longClickSaveImage", "longClickCopyImageUrl",
                            "JSControlOpenUrl", "longClickCopyUrl"})
        if (settingOn(key)) return true;
    return false;
}

// The search starts at the parent, so the result is the nearest controller above the container. It
// is nullptr while the container has not been placed in a scene, and callers have to allow for
// that.
std::shared_ptr<ui::ViewController> PWKWebView::viewController() const {
    for (auto view = superview(); view; view = view->superview())
        if (auto controller = view->viewController()) return controller;
    return nullptr;
}

// The screen is laid out first, because its pass may change the container's frame, and the
// container's own layout then works from the final size. The isViewLoaded test keeps this from
// loading a screen's view before its time.
void PWKWebView::layoutDelegateView() {
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(delegate())) {
        if (controller->isViewLoaded()) controller->view()->layoutIfNeeded();
    }
    layoutIfNeeded();
}

// --- Delegate roles ---

void PWKWebView::decidePolicyForNavigationAction(
    webview::WebView& webView, const webview::NavigationAction& action,
    webview::DecisionHandler<webview::NavigationActionPolicy> decision) {
    // A new window's page comes into this view. A navigation whose frame the engine cannot tell is
    // not taken for the main frame's: a child frame never replaces or routes the whole view, and the
    // main frame's own load is caught when it starts (didStartProvisionalNavigation).
    const bool mainFrame = !action.targetFrame || action.targetFrame->isMainFrame;
    // From here the navigation is decided as a plain value, and only applyNavigation acts on it.
    // The same environment serves the second decision below, so both see the same settings and the
    // same word from the screen.
    NavigationInput input{action.request, action.navigationType, mainFrame, action.isUserGesture};
    NavigationEnvironment env = navigationEnvironment();
    const NavigationOutcome outcome = decideNavigation(input, env);
    const bool frameUnknown = action.targetFrame && !action.targetFrame->isMainFrameKnown;
    // The frame is unknown, so the navigation is applied as a child frame's and also worked out as
    // the main frame's. If that second outcome would move the whole view, it is kept with its
    // window and address, and takeRoute carries it over when a main-frame load of that address
    // starts.
    if (!mainFrame && frameUnknown) {
        input.mainFrame = true;
        NavigationOutcome asMain = decideNavigation(input, env);
        if (asMain.movesWholeView())
            m_routesAtStart.emplace_back(std::static_pointer_cast<WebView>(webView.shared_from_this()),
                                         action.request.URL, std::move(asMain));
    }
    // The outcome is applied before the engine hears the policy, so the routing is already
    // switched when an allowed request goes out. The handler is called once, on this single path.
    applyNavigation(webView, action.request, outcome);
    decision(outcome.policy);
}

NavigationEnvironment PWKWebView::navigationEnvironment() {
    NavigationEnvironment env;
    if (const std::string maker = MakerService::serviceHost(); !maker.empty())
        env.makerSignInUrl = maker + "/api/appd/logind";
    if (auto route = ScreenServices::shared().nativeLinkRoute) {
        // The owner is looked up now and held strongly by the function; it is null when the
        // container has no controller above it.
        env.nativeRoute = [route, owner = viewController()](const std::string& link) {
            return route(link, owner);
        };
    }
    env.bundlePage =
        [weak = std::weak_ptr<PWKWebView>(self())](const std::string& url) -> std::optional<std::string> {
        auto container = weak.lock();
        return container ? container->bundlePageFor(url) : std::nullopt;
    };
    env.openNewWindow = settingOn("open_new_window");
    env.payPrefix = settingText("xxpw");
    env.payScheme = ReadUrlScheme::getmyUrlScheme().value_or("");
    env.appLinkPrefix = settingText("aapa");
    env.bundleScheme = ReadUrlScheme::getBundleUrlScheme().value_or("");
    // Entries that are not texts are skipped, and so are empty ones, since every address begins
    // with the empty prefix.
    if (const fnd::Value prefixes = setting("target_prefix_url_jump_to_Schemes"); prefixes.is_array())
        for (const auto& prefix : prefixes)
            if (prefix.is_string() && !prefix.get<std::string>().empty())
                env.handOffPrefixes.push_back(prefix.get<std::string>());
    // The schemes the application and its settings name are the ones other programs may receive.
    if (const auto* types = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
        types && types->is_array())
        for (const auto& type : *types) {
            if (!type.is_object()) continue;
            const auto schemes = type.find("CFBundleURLSchemes");
            if (schemes == type.end() || !schemes->is_array()) continue;
            // The bundle lists bare schemes while schemeOf reads an address, so a colon is added:
            // "Demo" is passed as "Demo:" and stored as "demo".
            for (const auto& scheme : *schemes)
                if (scheme.is_string())
                    env.ownSchemes.insert(navigation::schemeOf(scheme.get<std::string>() + ":"));
        }
    for (const auto& prefix : env.handOffPrefixes)
        env.ownSchemes.insert(navigation::schemeOf(prefix));
    env.ownSchemes.insert(navigation::schemeOf(env.appLinkPrefix));
    // A prefix without a scheme, or an unset one, yields "". It is taken out once after all
    // sources have been added; left in, an address without a scheme would count as the
    // application's own.
    env.ownSchemes.erase("");
    std::weak_ptr<PWKWebView> weak = self();
    // Asked at most once per navigation, however often the decision is worked out.
    auto word = std::make_shared<std::optional<std::optional<bool>>>();
    env.delegateWord = [weak, word](const webview::URLRequest& request) -> std::optional<bool> {
        // There are three states: the outer optional is empty until the screen has been asked, the
        // inner one is empty when the screen has no word, and otherwise it holds the answer. "No
        // word" is remembered too, also when the container or its delegate is gone. Later calls
        // ignore their request, so an environment must serve one navigation only.
        if (!*word) {
            auto container = weak.lock();
            auto d = container ? container->delegate() : nullptr;
            *word = d ? d->webViewShouldStartLoadWithRequest(*container, request) : std::nullopt;
        }
        return **word;
    };
    return env;
}

// Carries out the parts of an outcome in a fixed order. It serves the decision itself and, later,
// a route that takeRoute returns; it does not read the policy, which remains the caller's
// business.
void PWKWebView::applyNavigation(webview::WebView& webView, const webview::URLRequest& request,
                                 const NavigationOutcome& outcome) {
    if (outcome.switchRouting) {
        openAndCloseWKRegisterSchemeWithSwitch(true);
        // Both calls run for a POST, so it ends with the routing off, while another method leaves
        // it on.
        if (request.HTTPMethod == "POST") openAndCloseWKRegisterSchemeWithSwitch(false);
    }
    // The root screen cannot be popped, so a stack of one stays as it is. Nothing happens either
    // when the delegate is no view controller or has no navigation stack.
    if (outcome.popTop) {
        auto screen = std::dynamic_pointer_cast<ui::ViewController>(delegate());
        auto navigation = screen ? screen->navigationController() : nullptr;
        if (navigation && navigation->viewControllers().size() > 1)
            navigation->popViewController(ui::Animated::Yes);
    }
    // The tab comes before the page: jumpTabNum returns the screen's stack to its root, and a page
    // pushed onto that stack earlier would go with it.
    if (outcome.selectTab) jumpTabNum(*outcome.selectTab);
    if (outcome.pushPage) {
        auto owner = viewController();
        auto navigation = owner ? owner->navigationController() : nullptr;
        if (auto page = outcome.pushPage(); page && navigation)
            navigation->pushViewController(page, ui::Animated::Yes);
    }
    if (outcome.openWindow) openNewWindowWithUrl(*outcome.openWindow);
    // Only http, https and local resource addresses are loaded in place of the navigation; another
    // scheme is dropped without a load.
    if (outcome.loadInstead) {
        const auto& url = outcome.loadInstead->URL;
        if (fnd::isHttpUrl(url) || navigation::schemeOf(url) == CustomerSitePolicy::kLocalResourceScheme)
            webView.loadRequest(*outcome.loadInstead);
    }
    if (outcome.becomesPaymentWindow)
        if (auto& keep = ScreenServices::shared().setPaymentWindow)
            keep(std::static_pointer_cast<WebView>(webView.shared_from_this()));
    for (const auto& url : outcome.openExternally)
        ui::Application::sharedApplication().openURL(url);
}

std::optional<NavigationOutcome> PWKWebView::takeRoute(webview::WebView& webView, const std::string& url,
                                                       bool answerArrived) {
    // What a navigation of an unnamed frame would have done as the main frame's, once its load shows
    // itself as the main frame's. When the main frame's answer arrives, the other routes of this
    // window are stale: each was a child frame's.
    std::optional<NavigationOutcome> found;
    // One pass both searches and cleans. Entries of vanished windows go, and those of other
    // windows stay. If this window has routes for A and B and B starts, B is returned and A stays;
    // if the answer for B arrives, B is returned and A is removed as well.
    std::erase_if(m_routesAtStart, [&](auto& route) {
        auto& [window, address, outcome] = route;
        auto shown = window.lock();
        if (!shown) return true;
        if (shown.get() != &webView) return false;
        if (address == url && !found) {
            found = std::move(outcome);
            // These two parts were settled when the navigation was applied as a child frame's.
            // Keeping them could hand the same address to another program twice.
            found->switchRouting = false;
            found->openExternally.clear();
            return true;
        }
        return answerArrived;
    });
    return found;
}

// Gives nothing when there is no readable map, no whole-page match or no file. The file's path is
// cut down to the part below the resource folder, by text alone: with folder F, F/a/b.html becomes
// a/b.html, and the local address is made from that.
std::optional<std::string> PWKWebView::bundlePageFor(const std::string& url) const {
    // Whole pages of the replacement map come from the bundle.
    auto map = readFile();
    if (!map) return std::nullopt;
    auto file = replacementFileForUrl(*map, url, *CustomerSitePolicy::current(), fnd::Bundle::main(),
                                      ReplacementMatch::WholePage);
    if (!file) return std::nullopt;
    const auto folder = fnd::joinPath(fnd::Bundle::main().path(), LocalResourceMap::kFolder);
    return localResourceUrl(std::filesystem::path(*file).lexically_relative(folder).string());
}

// True means that another load has been started in this window, so the caller must leave the
// current one alone.
bool PWKWebView::replaceWholePage(webview::WebView& webView, const std::string& url) {
    auto local = bundlePageFor(url);
    if (!local) return false;
    webView.loadRequest(webview::URLRequest(*local));
    return true;
}

void PWKWebView::didStartProvisionalNavigation(webview::WebView& webView) {
    // Only the main frame's loads start here, so a load whose frame was unknown at its decision is
    // known now: it may still come from the bundle.
    const std::string url = webView.URL();
    // Every load shows its own address here (the engine tells a followed link's start at its answer).
    if (auto route = takeRoute(webView, url, false)) {
        // The old load is stopped first because the route may start its own load in this same
        // window, which a later stop would end. The page-start routine is skipped, as this page is
        // not going to be shown.
        webView.stopLoading();
        applyNavigation(webView, webview::URLRequest(url), *route);
        return;
    }
    // A replaced page does not run the page-start routine for its old address; the load that
    // stands in for it comes through here with its own.
    if (replaceWholePage(webView, url)) return;
    runPageStart(webView);
}

// A redirect may lead to an address that has a bundle page although the first one had none, so the
// new address is checked as well. The result is not needed, since nothing follows it.
void PWKWebView::didReceiveServerRedirectForProvisionalNavigation(webview::WebView& webView) {
    replaceWholePage(webView, webView.URL());
}

void PWKWebView::endRefreshing(webview::WebView& webView) {
    if (const auto& header = webView.refreshHeader()) header->endRefreshing();
}

bool PWKWebView::shouldEnterFullScreen(webview::WebView&) {
    // Page videos stay out of full screen while "interceptVideo" is on; the window is never touched.
    return !settingOn("interceptVideo");
}

// --- Text operations ---

std::optional<std::string> PWKWebView::dataTOjsonString(const fnd::Value& object) {
    // The namespace is spelled out here and in the next three methods because the bare name would
    // find the member itself and call it without end.
    return portico::dataTOjsonString(object);
}
std::optional<fnd::Value> PWKWebView::dictionaryWithJsonString(const std::optional<std::string>& text) {
    return portico::dictionaryWithJsonString(text);
}
std::optional<fnd::Value> PWKWebView::arrayWithJsonString(const std::optional<std::string>& text) {
    return portico::arrayWithJsonString(text);
}
std::optional<std::string> PWKWebView::stringFromGBK(const std::string& text) {
    return portico::stringFromGBK(text);
}

} // namespace portico
