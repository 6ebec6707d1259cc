// The container's load events: a finished load (site style sheet and script, version check, cookie
// copy, the day's launch count), failed loads, the progress bar and loading indicators, the load
// time-out watch, the page's script panels.
#include "core/GetCSSManager.h"
#include "core/LaunchCounter.h"
#include "core/VersionCheck.h"
#include "core/helpers/ImageHelpers.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/webview/LoadError.h"
#include "platform/webview/ScriptLiteral.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"
#include "web/RootContainer.h"
#include "web/WKCookieSyncManager.h"

#include <cmath>

namespace portico {

using webview::WebView;

namespace {

// Stands in when the progressValue setting is not a usable fraction.
constexpr double kDefaultProgressFraction = 0.7;
constexpr double kFadeSeconds = 0.3;

// Replaces every "function" by "function " (the site script's own rule).
std::string spacedFunctions(std::string script) {
    // For "function(){}" the word is found at 0, a space goes in at 8 and the search resumes at 9,
    // giving "function (){}". Resuming behind the inserted space means no occurrence is handled
    // twice.
    static constexpr std::string_view kWord = "function";
    for (std::size_t at = script.find(kWord); at != std::string::npos;
         at = script.find(kWord, at + kWord.size() + 1))
        script.insert(at + kWord.size(), " ");
    return script;
}

// A switch is on only when its text is exactly "1"; a missing key counts as off. The dictionary is
// read again on each call, so a change takes effect at the next finished load.
bool cssDicSwitch(const char* key) {
    const fnd::Value dic = fnd::UserDefaults::standardUserDefaults().objectForKey(GetCSSManager::kCssDicKey);
    return fnd::textOf(dic, key).value_or("") == "1";
}

// Outcomes are only logged: a script that fails in the page does not hold up the rest of the load
// handling.
void logScriptResult(const char* what, const fnd::Result<fnd::Value>& result) {
    if (result.ok())
        log::debug("web", std::string(what) + " ran");
    else
        log::debug("web", std::string(what) + " failed: " + result.error().message);
}

} // namespace

// Accepts only values strictly between 0 and 1: 0.85 is kept, while 0, 1 or 70 give 0.7.
double PWKWebView::progressFraction(const fnd::Value& progressValue) {
    const double t = fnd::floatValue(progressValue);
    return t > 0 && t < 1 ? t : kDefaultProgressFraction;
}

// Gives the count as text when it is positive and not the one told last: 6 against a stored 5
// gives "6", 5 against 5 gives nothing. The test is for difference, not growth, so a count that
// has started over at 1 is told too.
std::optional<std::string> PWKWebView::launchCountToTell(const fnd::Value& appOpenNumber,
                                                         const fnd::Value& dateNum) {
    const std::int64_t count = fnd::intValue(appOpenNumber);
    if (count <= 0 || count == fnd::intValue(dateNum)) return std::nullopt;
    return std::to_string(count);
}

// The checker is made at the first call and kept for later ones. It asks for the window through
// the callback, so it gets the one the container is in at that moment. The weak pointer avoids a
// cycle, since the container holds the checker and the checker holds the callback.
void PWKWebView::checkVersionAndStoreVersion() {
    if (!m_versionCheck) {
        std::weak_ptr<PWKWebView> weak = self();
        m_versionCheck = VersionCheck::create([weak]() -> std::shared_ptr<ui::Window> {
            auto container = weak.lock();
            return container ? container->window() : nullptr;
        });
    }
    m_versionCheck->checkVersionAndStoreVersion();
}

// --- Finished and failed loads ---

void PWKWebView::didFinishNavigation(WebView& webView) {
    // Local resources are routed again (a form's load may have turned the routing off).
    openAndCloseWKRegisterSchemeWithSwitch(true);
    // The site's own style sheet and script run only in the customer's pages, and go in as
    // exact texts.
    const bool customerPage = CustomerSitePolicy::current()->allowsUrl(webView.URL());
    // The sheet is passed as a string literal, so quotes and line breaks in it cannot end the call
    // to addNewStyle early. With the switch on but no sheet available, nothing runs.
    if (customerPage && cssDicSwitch("cssopen")) {
        if (auto css = GetCSSManager::shareManager().getCSS())
            webView.evaluateJavaScript(
                "addNewStyle(" + webview::javaScriptStringLiteral(*css) + ");",
                [](fnd::Result<fnd::Value> r) { logScriptResult("the site style sheet", r); });
    }
    // Independent of the style sheet's switch. The script is run as code rather than passed as a
    // string, after spacedFunctions has worked on a copy.
    if (customerPage && cssDicSwitch("jsopen")) {
        if (auto js = GetCSSManager::shareManager().getJS())
            webView.evaluateJavaScript(spacedFunctions(*js), [](fnd::Result<fnd::Value> r) {
                logScriptResult("the site script", r);
            });
    }
    // The bundle's resource scripts, when local resources are read or stand in for the network.
    if (settingOn("isReadResource") || settingOn("isNoNetworkToReplace")) {
        const std::string resources = GetCSSManager::shareManager().getResourcesStr();
        if (!resources.empty())
            webView.evaluateJavaScript(
                resources, [](fnd::Result<fnd::Value> r) { logScriptResult("the resource scripts", r); });
    }
    // Indicators off, pull-to-refresh ended, the screen told.
    hideLoadingHUD();
    // Ends the pull-to-refresh of every window of the container, not only of the one that
    // finished.
    endRefreshing();
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
    // The version check (which may announce a new style sheet or script), then the cookie copy.
    checkVersionAndStoreVersion();
    WKCookieSyncManager::sharedWKCookieSyncManager()->setCookie();
    // The day's launch count, whenever it differs from the count told last.
    if (settingOn("isTodayOpenNumber")) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        if (auto count = launchCountToTell(defaults.objectForKey(LaunchCounter::kCountKey),
                                           defaults.objectForKey(kDateNumKey))) {
            // The count is stored without waiting for the page's answer, so the next finished load
            // finds it equal and stays quiet until it changes again.
            defaults.setObject(kDateNumKey, *count);
            webView.evaluateJavaScript("todayOpenAppNumber(" + webview::javaScriptStringLiteral(*count) +
                                       ")");
        }
    }
    // The one-key sign-in SDK of the accounts subsystem is not part of this platform yet.
}

// Handles a load that fails after its content began to arrive. The indicators are cleared for
// every error, but only a frame load interrupted by a policy change brings up the panel.
void PWKWebView::didFailNavigation(WebView&, const fnd::Error& error) {
    hideLoadingHUD();
    fadeOutProgress();
    endRefreshing();
    if (error.domain != webview::kWebKitErrorDomain ||
        error.code != webview::kWebKitErrorFrameLoadInterruptedByPolicyChange)
        return;
    auto alert = ui::AlertController::create("打开失败", "不支持打开该文件");
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentFromDelegate(alert);
}

// Handles a load that fails before any content arrived. The clean-up comes before the test for
// cancelled loads, so a load stopped on purpose does not leave an indicator or the scheme routing
// in the wrong state.
void PWKWebView::didFailProvisionalNavigation(WebView&, const fnd::Error& error) {
    openAndCloseWKRegisterSchemeWithSwitch(true);
    hideLoadingHUD();
    fadeOutProgress();
    endRefreshing();
    // A load that was stopped on purpose (cancelled, replaced, refused by a decision) is silent.
    if (webview::isCancelledLoad(error)) return;
    // While this is set, progress events no longer unhide the container, see
    // observeValueForKeyPath.
    loadFail = true;
    errorCode = error.code;
    checkVersionAndStoreVersion();
    if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
}

// --- Progress and address ---

void PWKWebView::observeValueForKeyPath(webview::WebViewProperty keyPath, WebView& object) {
    // Any address change drops the preload data; the last page is reset only while the root
    // container lists pages to preload.
    if (keyPath == webview::WebViewProperty::URL) {
        preloadDic.reset();
        auto root = RootContainer::shared();
        const fnd::Value list = root ? root->preloadArray() : fnd::Value();
        if (list.is_array() && !list.empty()) resetLastPage(*myWebView());
        return;
    }
    if (keyPath == webview::WebViewProperty::Title) {
        // Title changes of windows below the current one are not passed on.
        if (auto d = delegate(); d && &object == myWebView().get()) d->webViewTitleDidChange(*this);
        return;
    }
    if (keyPath != webview::WebViewProperty::EstimatedProgress) return;
    auto current = myWebView();
    if (current->estimatedProgress() > 0 && !loadFail) setHidden(false);
    // The delegate is told of progress in any window, because this comes before the filter on the
    // current one.
    if (auto d = delegate()) d->webViewLoading(*this);
    // From here on only the current window counts, so a window underneath cannot move the bar or
    // start the time-out watch.
    if (&object != current.get()) return;
    const double p = object.estimatedProgress();
    // A threshold of 0 or less turns this off. With 0.5, the indicators go at the first event that
    // reports 0.5 or more.
    if (hiddenHudPro > 0 && p >= hiddenHudPro)
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(self()))
            hud->hideAnimated(ui::Animated::Yes);
    // isPopupPrompt is set only once the root container reports the launch display as ended, so
    // later events may ask again until then. isReloadView needs the flag before it stops a slow
    // load.
    if (hiddeLunchImgPro > 0 && p >= hiddeLunchImgPro && !isPopupPrompt) {
        if (auto root = RootContainer::shared()) {
            std::weak_ptr<PWKWebView> weak = self();
            root->hiddenLunchImageWithResult([weak](bool ended) {
                if (auto container = weak.lock(); container && ended) container->isPopupPrompt = true;
            });
        }
    }
    if (m_progressView) {
        // fadeOutProgress leaves the bar at alpha 0, so it has to be made visible again for the
        // next load.
        m_progressView->setAlpha(1);
        m_progressView->setProgress(static_cast<float>(p), ui::Animated::Yes);
    }
    // A complete load ends the watch before its limit can be reached.
    if (p >= 1) {
        reloadTimerRemove();
        fadeOutProgress();
        return;
    }
    if (!settingOn("TimeoutAlert")) return;
    // Two limits share one watch. With a fraction of 0.7, an event at 0.3 sets the limit from
    // progressTimer1 and starts the timer if none runs; an event at 0.8 only switches the limit to
    // progressTimer2.
    if (p < progressFraction(setting("progressValue"))) {
        timerCountJudge = static_cast<int>(settingCount("progressTimer1", kLongestLoadWait));
        if (!m_reloadTimer) {
            // The count restarts only with a new timer. Later events change the limit while the
            // seconds already counted stay.
            timerCount = 0;
            std::weak_ptr<PWKWebView> weak = self();
            // Ticks once a second. The scheduler keeps the callback, so a strong pointer there
            // would keep the container alive for as long as the timer runs.
            m_reloadTimer = fnd::Scheduler::main().every(1, [weak] {
                if (auto container = weak.lock()) container->isReloadView();
            });
        }
    } else {
        timerCountJudge = static_cast<int>(settingCount("progressTimer2", kLongestLoadWait));
    }
}

// Fades the bar out and sets it back to 0 only after the fade, so that it is not seen running
// backwards. Both steps hold the bar weakly, as it may be removed meanwhile.
void PWKWebView::fadeOutProgress() {
    if (!m_progressView) return;
    ui::AnimationOptions options;
    options.delay = kFadeSeconds;
    options.curve = ui::AnimationCurve::EaseOut;
    std::weak_ptr<ui::ProgressView> bar = m_progressView;
    ui::animate(
        kFadeSeconds, options,
        [bar] {
            if (auto b = bar.lock()) b->setAlpha(0);
        },
        [bar](bool) {
            if (auto b = bar.lock()) b->setProgress(0, ui::Animated::No);
        });
}

// --- The time-out watch ---

void PWKWebView::isReloadView() {
    // Counts one second per tick and acts on the tick that reaches the limit: with a limit of 20,
    // ticks 1 to 19 only count and tick 20 goes on.
    ++timerCount;
    if (timerCount != timerCountJudge) return;
    hideLoadingHUD();
    // Without the launch display ended at this container's request, the watch only keeps counting.
    if (!isPopupPrompt) return;
    auto current = myWebView();
    log::debug("web", "a slow load stopped at " + std::to_string(current->estimatedProgress()));
    endRefreshing();
    // If this stop comes back as a cancelled provisional load, didFailProvisionalNavigation stays
    // silent, so the user sees just the panel below.
    current->stopLoading();
    checkVersionAndStoreVersion();
    // Ending the watch here lets a reload start a fresh one, with its count back at 0.
    reloadTimerRemove();

    auto alert = ui::AlertController::create("提醒", settingTextOr("dataFail_message_ios", "数据加载失败"));
    alert->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    alert->addAction(
        ui::AlertAction::create(settingTextOr("dataFail_cancel_ios", "取消"), ui::AlertActionStyle::Cancel));
    std::weak_ptr<PWKWebView> weak = self();
    // The window is looked up at the tap, so the reload goes to whichever one is current then.
    alert->addAction(ui::AlertAction::create(settingTextOr("dataFail_sure_ios", "重新加载"),
                                             ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                                                 if (auto container = weak.lock())
                                                     container->myWebView()->reload();
                                             }));
    // Shown from the window's root controller, so this panel does not depend on the delegate.
    // Outside a window the load is still stopped but no panel appears.
    auto w = window();
    if (auto root = w ? w->rootViewController() : nullptr)
        root->presentViewController(alert, ui::Animated::Yes);
}

// Zero stands for no timer. It must be put back after the cancel, because observeValueForKeyPath
// starts a new watch only when it finds zero. Calling this without a timer does nothing.
void PWKWebView::reloadTimerRemove() {
    if (!m_reloadTimer) return;
    fnd::Scheduler::main().cancel(m_reloadTimer);
    m_reloadTimer = 0;
}

// --- Loading indicators ---

void PWKWebView::showLoadingHUD() {
    // The indicator is built once and reused; later calls only add it to the view again and show
    // it.
    if (!m_hud) {
        m_hud = std::make_shared<ui::ProgressHUD>(bounds());
        m_hud->setConstraints(ui::Constraints::fill());
        auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setImage(imageNamed("hud.gif"));
        m_hud->setCustomView(image);
        m_hud->setMode(ui::ProgressHUDMode::CustomView);
        m_hud->bezelColor = ui::Color::clear();
        m_hud->cornerRadius = 6;
        m_hud->margin = 15;
        m_hud->minSizeExtra = 16;
        m_hud->detailsSpacing = 5;
        m_hud->detailsLabel()->setTextColor(ui::Color::black());
        // Hiding takes the indicator out of the view, which is why its superview is checked before
        // each showing.
        m_hud->removeFromSuperViewOnHide = true;
    }
    if (m_hud->superview().get() != this) addSubview(m_hud);
    m_hud->showAnimated(ui::Animated::Yes);
}

void PWKWebView::hideLoadingHUD() {
    // Does nothing if the indicator was never made or is not in a view, so each load event may
    // call it freely.
    if (m_hud && m_hud->superview()) m_hud->hideAnimated(ui::Animated::No);
}

// Goes through all windows and hands each one to the overload that takes a single view.
void PWKWebView::endRefreshing() {
    for (const auto& entry : m_webArray)
        endRefreshing(*entry.webView);
}

// --- Script panels ---

void PWKWebView::presentFromDelegate(const std::shared_ptr<ui::ViewController>& alert) {
    alert->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    // The cast gives null both without a delegate and with one that is not a view controller;
    // either way the panel is not presented.
    if (auto screen = std::dynamic_pointer_cast<ui::ViewController>(delegate())) {
        screen->presentViewController(alert, ui::Animated::Yes);
        return;
    }
    log::info("web", "a page's panel has no screen to show on; answered with its default");
}

void PWKWebView::runJavaScriptAlertPanel(WebView&, const std::string& message, const webview::FrameInfo&,
                                         std::function<void()> completionHandler) {
    auto alert = ui::AlertController::create(message, "");
    // The handler sits in shared storage so that all copies of the action see the same state.
    // Exchanging it for an empty one before the call lets it run at most once.
    auto done = std::make_shared<std::function<void()>>(std::move(completionHandler));
    alert->addAction(ui::AlertAction::create(settingTextOr("alert_sure_ios", "确定"),
                                             ui::AlertActionStyle::Cancel, [done](ui::AlertAction&) {
                                                 if (*done) std::exchange(*done, {})();
                                             }));
    presentFromDelegate(alert);
}

void PWKWebView::runJavaScriptConfirmPanel(WebView&, const std::string& message, const webview::FrameInfo&,
                                           std::function<void(bool)> completionHandler) {
    auto alert = ui::AlertController::create(message, "");
    auto done = std::make_shared<std::function<void(bool)>>(std::move(completionHandler));
    // Both buttons share the one stored handler, so the first answer empties it and the other
    // button can no longer answer.
    auto answer = [done](bool value) {
        return [done, value](ui::AlertAction&) {
            if (*done) std::exchange(*done, {})(value);
        };
    };
    alert->addAction(ui::AlertAction::create(settingTextOr("alert_cancel_ios", "取消"),
                                             ui::AlertActionStyle::Cancel, answer(false)));
    alert->addAction(ui::AlertAction::create(settingTextOr("alert_sure_ios", "确定"),
                                             ui::AlertActionStyle::Default, answer(true)));
    presentFromDelegate(alert);
}

void PWKWebView::runJavaScriptTextInputPanel(
    WebView&, const std::string& prompt, const std::string& defaultText, const webview::FrameInfo&,
    std::function<void(std::optional<std::string>)> completionHandler) {
    auto alert = ui::AlertController::create(prompt, "");
    alert->addTextField([defaultText](ui::TextField& field) { field.setPlaceholder(defaultText); });
    auto done =
        std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(completionHandler));
    // The panel holds its action and the action holds this handler, so a strong pointer here would
    // form a cycle and the panel would never be freed.
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction(ui::AlertAction::create(settingTextOr("alert_sure_ios", "确定"),
                                             ui::AlertActionStyle::Default,
                                             [done, weakAlert](ui::AlertAction&) {
                                                 // Stays empty if the panel is gone or has no field;
                                                 // the page then receives an empty text.
                                                 std::string text;
                                                 if (auto a = weakAlert.lock(); a && !a->textFields().empty())
                                                     text = a->textFields().front()->text();
                                                 if (*done) std::exchange(*done, {})(text);
                                             }));
    presentFromDelegate(alert);
}

} // namespace portico
