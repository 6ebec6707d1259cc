// The container at the start of each page: the per-page settings (bars, colours, pull-to-refresh,
// orientation), the lasting state restored for pages without settings of their own, the loading
// indicator; applying a page's settings again when its address changes; the answers to navigation
// responses (the site's cookies for the HTTP helper) and to new-window requests; tab switches.
#include "core/NotificationNames.h"
#include "core/UserManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/webview/WebsiteDataStore.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/PWKWebView.h"
#include "web/PreloadSetting.h"
#include "web/RootContainer.h"

#include <cstdio>

namespace portico {

using webview::WebView;

namespace {

std::string entryText(const fnd::Value& entry, const char* key) {
    return PreloadSetting::text(entry, key);
}

bool hasKey(const fnd::Value& entry, const char* key) {
    return entry.is_object() && entry.contains(key) && !entry[key].is_null();
}

std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace

std::shared_ptr<CustomTabBar> PWKWebView::tabBarHost() const {
    auto owner = viewController();
    return owner ? tabBarOf(*owner) : nullptr;
}

// The entry's bar colours and visibility (page start: bar first, then line and colour; applying again:
// line and colour first, then the bar).
void PWKWebView::applyNavBarOfEntry(const fnd::Value& entry, bool barFirst) {
    auto js = jsDelegate();
    if (!js || !settingOn("is_nav_menu")) return;
    const std::string shown = entryText(entry, "NavBarShow");
    if (shown == "0") {
        js->jsHiddenNavBar(true);
        return;
    }
    if (shown != "1") return;
    if (barFirst) js->jsHiddenNavBar(false);
    const auto alpha = static_cast<float>(m_bridgeFields.navAlpha);
    const std::string line = entryText(entry, "before_Navbar_LineColor");
    if (colorWithHexString(line, alpha)) {
        beforeNavlineColor = line;
        js->jsChangeBeforeLineNavcolor(line, m_bridgeFields.navAlpha);
    }
    const std::string bar = entryText(entry, "NavbarColor");
    if (auto colour = colorWithHexString(bar, alpha)) {
        m_bridgeFields.navbarColorString = bar;
        js->jsChangeNabbarColor(*colour, false);
    }
    if (!barFirst) js->jsHiddenNavBar(false);
}

void PWKWebView::applyTabBarOfEntry(const fnd::Value& entry, bool barFirst) {
    auto js = jsDelegate();
    if (!settingOn("is_bottom_menu")) return;
    const std::string shown = entryText(entry, "TabBarShow");
    if (shown == "0") {
        if (js) js->jsHiddenTabbar(true);
        return;
    }
    if (shown != "1") return;
    if (barFirst && js) js->jsHiddenTabbar(false);
    if (hasKey(entry, "TabbarColor")) {
        const std::string colour = entryText(entry, "TabbarColor");
        auto tabs = tabBarHost();
        fnd::NotificationCenter::defaultCenter().post(
            notification::kTabbarcolor, fnd::Value(),
            {{"color", colour}, {"alpha", decimal(tabs ? tabs->tabAlpha() : 0)}, {"forever", "0"}});
        m_bridgeFields.tabbarColorString = colour;
    }
    if (!barFirst && js) js->jsHiddenTabbar(false);
}

void PWKWebView::restoreLastingBars(CustomTabBar::Restore variant) {
    auto root = RootContainer::shared();
    if (m_bridgeFields.changeRefresh) m_bridgeFields.canRefresh = m_bridgeFields.refState;
    if (auto js = jsDelegate()) {
        if (settingOn("is_nav_menu")) js->jsHiddenNavBar(!(root && root->lastingNavBarShown()));
        if (settingOn("is_bottom_menu")) js->jsHiddenTabbar(!(root && root->lastingTabBarShown()));
    }
    if (auto tabs = tabBarHost()) restoreTabBar(*tabs, variant);
}

void PWKWebView::restoreNavBarAlpha() {
    if (!m_bridgeFields.changeNavBarColor) return;
    if (auto js = jsDelegate())
        js->jsChangeNavbarAlpha(
            colorWithHexString(m_bridgeFields.navbarColorString, static_cast<float>(m_bridgeFields.navAlpha))
                .value_or(ui::Color::clear()),
            m_bridgeFields.navAlpha);
}

void PWKWebView::runPageStart(WebView& webView) {
    auto root = RootContainer::shared();
    // The first per-page entry that matches the page's address holds for the new page.
    preloadDic = PreloadSetting::firstMatch(root ? root->preloadArray() : fnd::Value(), webView.URL());
    if (preloadDic) {
        // Its pull-to-refresh switch, then its bars: the tab bar first, then the navigation bar.
        m_bridgeFields.canRefresh = fnd::boolValue(fnd::Value(preloadDic->value("Refresh", fnd::Value())));
        m_bridgeFields.changeRefresh = true;
        applyTabBarOfEntry(*preloadDic, true);
        applyNavBarOfEntry(*preloadDic, true);
    } else {
        // A page without an entry gets the lasting bars back.
        restoreLastingBars(CustomTabBar::Restore::PageStart);
    }
    // With the tab bar: the lasting bar alpha, and in portrait the lasting status bar.
    if (settingOn("is_bottom_menu")) {
        restoreNavBarAlpha();
        if (root && root->statusBarHiddenNow() != root->lastingStatusBarHidden() && height() > width()) {
            ui::Application::sharedApplication().setStatusBarHidden(root->lastingStatusBarHidden());
            root->setStatusBarHiddenNow(root->lastingStatusBarHidden());
        }
    }
    // The page has not failed yet; its loading indicator is the progress bar or the HUD ("LoadType").
    loadFail = false;
    if (settingOn("is_hud")) {
        if (settingText("LoadType") == "0") {
            if (m_progressView) m_progressView->setHidden(false);
        } else {
            showLoadingHUD();
        }
    }
    // Then the screen's own page-start work (title, buttons, orientation).
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void PWKWebView::resetLastPage(WebView& webView) {
    auto root = RootContainer::shared();
    // The last per-page entry that matches the new address holds from now on.
    const ui::InterfaceOrientation orientation = ui::Application::sharedApplication().statusBarOrientation();
    preloadDic = PreloadSetting::lastMatch(root ? root->preloadArray() : fnd::Value(), webView.URL());
    if (preloadDic) {
        // Its pull-to-refresh switch, its bars (the navigation bar first) and its orientation.
        m_bridgeFields.canRefresh = fnd::boolValue(fnd::Value(preloadDic->value("Refresh", fnd::Value())));
        m_bridgeFields.changeRefresh = true;
        applyNavBarOfEntry(*preloadDic, false);
        applyTabBarOfEntry(*preloadDic, false);
        const std::string code = entryText(*preloadDic, "ControlOrientation");
        if (entryText(*preloadDic, "isControlOrientation") == "1" && !code.empty() && root)
            root->setScreenOrientation(static_cast<int>(fnd::intValue(fnd::Value(code))));
    } else {
        // Without an entry: the lasting orientation (or portrait again), then the lasting bars.
        if (root) {
            const std::string lasting = root->foreverOrientation();
            if (!lasting.empty())
                root->setScreenOrientation(static_cast<int>(fnd::intValue(fnd::Value(lasting))));
            else if (orientation != ui::InterfaceOrientation::Portrait &&
                     orientation != ui::InterfaceOrientation::Unknown)
                root->setScreenOrientation(0);
        }
        restoreLastingBars(CustomTabBar::Restore::Reapply);
    }
    // The lasting navigation-bar alpha in both cases.
    restoreNavBarAlpha();
}

void PWKWebView::jumpTabNum(std::int64_t index) {
    auto owner = viewController();
    auto tabs = owner ? owner->tabBarController() : nullptr;
    if (!tabs || index < 0) return;
    if (auto drawn = tabBarOf(*owner))
        drawn->selectedIndex(index);
    else
        tabs->setSelectedIndex(static_cast<std::size_t>(index));
    if (!isTabItemVC())
        if (auto navigation = owner->navigationController())
            navigation->popToRootViewController(ui::Animated::Yes);
}

bool PWKWebView::isTabItemVC() const {
    auto owner = viewController();
    auto navigation = owner ? owner->navigationController() : nullptr;
    return navigation && navigation->viewControllers().size() == 1;
}

// --- Responses and new windows ---

void PWKWebView::decidePolicyForNavigationResponse(
    WebView& webView, const webview::NavigationResponse& response,
    webview::DecisionHandler<webview::NavigationResponsePolicy> decision) {
    // A followed link whose frame was unknown at its decision is the main frame's when its answer is.
    if (response.isForMainFrame) {
        if (auto route = takeRoute(webView, response.response.URL, true)) {
            decision(webview::NavigationResponsePolicy::Cancel);
            applyNavigation(webView, webview::URLRequest(response.response.URL), *route);
            return;
        }
    }
    // The helper's requests carry the site's session as the page has it now.
    webView.configuration().websiteDataStore->httpCookieStore().getAllCookies(
        [](std::vector<webview::HTTPCookie> cookies) {
            UserManager::shareInstance().setSiteCookies(cookies);
        });
    decision(webview::NavigationResponsePolicy::Allow);
}

std::shared_ptr<WebView> PWKWebView::createWebView(WebView& webView, const webview::WebViewConfiguration&,
                                                   const webview::NavigationAction& action,
                                                   const webview::WindowFeatures&) {
    // A link or script that asks for a new browsing window loads in the window that asked; a page
    // gets only web addresses loaded into a window that carries the bridge.
    if (action.targetFrame && action.targetFrame->isMainFrame) return nullptr;
    if (fnd::isHttpUrl(action.request.URL))
        webView.loadRequest(action.request);
    else
        log::info("web", "a new window for an address that is not http(s) was not opened");
    return nullptr;
}

} // namespace portico
