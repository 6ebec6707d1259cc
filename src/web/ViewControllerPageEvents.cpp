// The web page screen following its page: the bars that slide away while the page is dragged, the
// page's own bar settings at each start, the title, the finish, and a failed load (the first-launch
// retries and the load-failure page).
#include "core/KeyChainStore.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/webview/ScriptLiteral.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/PreloadSetting.h"
#include "web/RootContainer.h"
#include "web/ViewController.h"
#include "web/ViewControllerLayout.h"

#include <algorithm>

namespace portico {

namespace {

// The distance the navigation bar slides, and also the drag length that moves the tab bar by its
// whole height.
constexpr double kBarSpan = 44;

// A page without an entry reads as empty text, the same as a missing key in the comparisons below.
std::string entryText(const std::optional<fnd::Value>& entry, const char* key) {
    return entry ? PreloadSetting::text(*entry, key) : std::string();
}

} // namespace

// --- Bars while the page is dragged ---

double ViewController::fullBarHeight() const {
    // Landscape is tested first and gives 44 whatever navBarHeight is. Otherwise a hidden status
    // bar takes 20 points off, except on a notch screen: 64 becomes 44.
    if (ui::isLandscape(ui::Application::sharedApplication().statusBarOrientation())) return kBarSpan;
    if (ui::Application::sharedApplication().isStatusBarHidden() && !isNotchScreen())
        return navBarHeight - 20;
    return navBarHeight;
}

// Opens the gate in webViewDidScroll; snapBars closes it, so scrolling that no drag began leaves
// the bars alone.
void ViewController::webViewWillBeginDragging(PWKWebView&) {
    dragScrol = true;
}

// Moves the bars by the distance scrolled since the last call. container.startY holds the last
// offset, and a negative value means tracking is off. Bars change only if their scroll setting is
// on, and applyLayout then puts the new heights on screen.
void ViewController::webViewDidScroll(PWKWebView& container) {
    auto web = container.myWebView();
    const double viewHeight = web->frame().height();
    const double contentHeight = web->contentSize().height;
    // A page with 44 points or less to scroll is left out: it is too short to carry a bar through
    // its whole slide.
    if (!dragScrol || container.startY < 0 || contentHeight - viewHeight <= kBarSpan) return;
    const double y = web->contentOffset().y;
    if (y < 0 || y > contentHeight - viewHeight) {
        // Pulled past an end: both bars come back and tracking stops until the next drag.
        container.startY = -10;
        if (scorllHiddenNavbar) jsHiddenNavBar(false);
        if (scorllHiddenTabbar) jsHiddenTabbar(false);
        return;
    }
    // Positive when the reader moves down the page, which slides the bars away; negative brings
    // them back.
    const double d = y - container.startY;
    const double h = fullBarHeight();
    const bool navMenu = settingOn("is_nav_menu");
    const bool bottomMenu = settingOn("is_bottom_menu");
    auto tabs = tabBarHost();
    ui::ViewPtr tabView = tabs ? tabs->tabBarView() : nullptr;
    const double screenHeight = view()->bounds().height();
    if (d > 0) {
        // The bar shrinks point for point and stops 44 below its full height. With h = 64 and
        // navHight = 64, a move of 10 gives 54 and a move of 60 gives 20.
        if (navMenu && scorllHiddenNavbar && navHight > h - kBarSpan)
            navHight = std::max(h - kBarSpan, navHight - d);
        if (bottomMenu && scorllHiddenTabbar && tabView && tabView->frame().y() < screenHeight) {
            ui::Rect frame = tabView->frame();
            // Scaled so that 44 points of scrolling move the whole tab bar, whatever its height: a
            // bar 88 high moves 22 for a scroll of 11. The min stops it just below the screen.
            frame.origin.y = std::min(screenHeight, frame.y() + frame.height() * d / kBarSpan);
            tabView->setFrame(frame);
            tabs->changeCopyrightBtnFrame();
            // Only an opaque tab bar takes space from the web content, so only then does the space
            // shrink with it.
            if (tabbarAlpha >= 1 && webViewBottom >= tabBarHiddenHeight)
                webViewBottom = std::max<double>(
                    tabBarHiddenHeight, screenHeight - frame.y() + tabBarNotHiddenHeight - frame.height());
        }
    } else if (d < 0) {
        if (navMenu && scorllHiddenNavbar && navHight < h) {
            // The content stands still while the bar grows.
            web->setContentOffset({0, container.startY});
            // d is negative here, so the bar grows: 30 with d = -10 gives 40, and h is the
            // ceiling.
            navHight = std::min(h, navHight - d);
        }
        if (bottomMenu && scorllHiddenTabbar && tabView && tabView->frame().maxY() > screenHeight) {
            ui::Rect frame = tabView->frame();
            frame.origin.y =
                std::max(screenHeight - frame.height(), frame.y() - frame.height() * -d / kBarSpan);
            tabView->setFrame(frame);
            // The view may still be hidden from an earlier hide, and would then slide in unseen.
            tabView->setHidden(false);
            if (tabbarAlpha == 1)
                webViewBottom = screenHeight - frame.y() + tabBarNotHiddenHeight - frame.height();
            tabs->changeCopyrightBtnFrame();
        }
    }
    // Read again instead of using y, because the branch above may have put the offset back. The
    // next distance is then measured from where the content really stands.
    container.startY = static_cast<float>(web->contentOffset().y);
    applyLayout();
}

// Finishes a drag by sending each half-moved bar to its nearer end, through the same calls a page
// uses.
void ViewController::snapBars(PWKWebView& container) {
    // Cleared before the early return, so the gate closes even when there is nothing to snap.
    dragScrol = false;
    auto web = container.myWebView();
    // A negative startY means a pull past an end has already brought the bars back.
    if (container.startY < 0 || web->contentSize().height - web->frame().height() <= kBarSpan) return;
    if (scorllHiddenNavbar) {
        // The middle of the slide: with a full height of 64 the limit is 42, and a bar at exactly
        // 42 is hidden.
        if (navHight > fullBarHeight() - kBarSpan / 2) {
            jsHiddenNavBar(false);
        } else {
            jsHiddenNavBar(true);
            // Marks the bar as hidden by scrolling, so that webViewLoading shows it again for the
            // next page.
            scrolHiddenNav = true;
        }
    }
    auto tabs = tabBarHost();
    ui::ViewPtr tabView = tabs ? tabs->tabBarView() : nullptr;
    if (scorllHiddenTabbar && tabView) {
        const double visible = view()->bounds().height() - tabView->frame().y();
        if (visible > tabView->frame().height() / 2) {
            jsHiddenTabbar(false);
        } else {
            jsHiddenTabbar(true);
            // Comes after the hide call, so the view itself ends up not hidden, whatever that call
            // did to the flag.
            tabView->setHidden(false);
            scrolHiddenTab = true;
        }
    }
}

// If the content will glide on, the snap waits for webViewDidEndDecelerating; snapping now would
// stop the bars from following the glide.
void ViewController::webViewDidEndDragging(PWKWebView& container, bool willDecelerate) {
    if (!willDecelerate) snapBars(container);
}

void ViewController::webViewDidEndDecelerating(PWKWebView& container) {
    snapBars(container);
}

// --- Page start ---

void ViewController::webViewDidStartLoad(PWKWebView& container) {
    // The address of the load that now starts: the failure page's reload loads it again.
    if (auto web = container.myWebView()) m_startedUrl = web->URL();
    // A list opened over the former page must not stay over the new one.
    hiddenNavFunctionList();
    auto root = RootContainer::shared();
    // Chooses between two ways: with an entry the page's own settings are applied, without one the
    // lasting settings are put back after a page that changed them.
    const std::optional<fnd::Value>& entry = container.preloadDic;
    const bool navMenu = settingOn("is_nav_menu");
    if (entry) {
        // The page's orientation.
        const std::string code = entryText(entry, "ControlOrientation");
        if (entryText(entry, "isControlOrientation") == "1" && !code.empty() && root) {
            const std::string lasting = root->foreverOrientation();
            // Codes 0 and 1 turn the screen only away from a different lasting orientation:
            // lasting "2" with code "1" turns it, no lasting value does nothing. Other codes are
            // passed on without this test.
            if (code == "0" || code == "1") {
                if (!lasting.empty() && lasting != code)
                    root->setScreenOrientation(static_cast<int>(fnd::intValue(fnd::Value(code))));
            } else {
                root->setScreenOrientation(static_cast<int>(fnd::intValue(fnd::Value(code))));
            }
        }
        // The page's title and buttons.
        if (navMenu && entryText(entry, "NavBarShow") == "1") {
            if (auto title = titleLabel()) {
                const std::string text = entryText(entry, "Title");
                // An empty title keeps the present text, but the colour below is set either way.
                if (!text.empty()) title->setText(text);
                title->setTextColor(
                    colorWithHexString(entryText(entry, "TitleColor"), 1).value_or(ui::Color::clear()));
            }
            // Key names for one button, so that one loop body serves both sides.
            struct Side {
                bool left;
                const char* fun;
                const char* settingsFun;
                const char* settingsImage;
                const char* image;
            };
            for (const Side side :
                 {Side{true, "LeftBarFun", "NavBarLeftBtnFunction", "LeftBtn", "LeftBarImg"},
                  Side{false, "RightBarFun", "NavBarRightBtnFunction", "RightBtn", "RightBarImg"}}) {
                const std::string fun = entryText(entry, side.fun);
                auto button = side.left ? leftButton() : rightBtn();
                // "-2" takes the button's function and picture from the app settings; it stays
                // hidden if the settings have no function or "-1".
                if (fun == "-2") {
                    const std::string code = settingText(side.settingsFun);
                    side.left ? setLeftBtnStrFunction(code) : setRightBtnStrFunction(code);
                    const bool shown = !code.empty() && code != "-1";
                    if (button) {
                        if (shown) button->setImage(imageNamed(settingText(side.settingsImage)));
                        button->setHidden(!shown);
                    }
                } else if (fun.empty() || fun == "-1") {
                    // The page wants no button. The flag set next tells a later page without an
                    // entry to restore it from the settings.
                    if (button) button->setHidden(true);
                    (side.left ? changeLaftBtn : changeRightBtn) = true;
                } else {
                    // Any other code is the page's own function, with the page's own picture.
                    side.left ? jsCtrlNavLeftBtnFun(fun, entryText(entry, side.image), false)
                              : jsCtrlNavRightBtnFun(fun, entryText(entry, side.image), false);
                    if (button) button->setHidden(false);
                }
            }
        }
    } else {
        // The lasting orientation, or a page in landscape freed.
        std::string current =
            std::to_string(static_cast<int>(ui::Application::sharedApplication().statusBarOrientation()));
        // Folded into 2, so that a lasting "2" matches either value and no needless turn is asked
        // for.
        if (current == "3") current = "2";
        if (root) {
            const std::string lasting = root->foreverOrientation();
            if (!lasting.empty() && lasting != current) {
                root->setScreenOrientation(static_cast<int>(fnd::intValue(fnd::Value(lasting))));
            } else if (lasting.empty() && current != "1" && current != "0") {
                // Nothing lasting is set and the screen is at neither 0 nor 1, so the former
                // page's orientation is let go. changeOri records that this was done.
                root->setScreenOrientation(0);
                changeOri = true;
            }
        }
        if (navMenu) {
            if (auto title = titleLabel()) title->setTextColor(titleColor);
            // True restores both buttons, false the right one only. If both flags are set the
            // right one is simply restored twice with the same result.
            if (changeLaftBtn) restoreButtonsFromSettings(true);
            if (changeRightBtn) restoreButtonsFromSettings(false);
            if (changeNavColor) restoreBarLook();
        }
    }
    // Undoes the hiding done by showFailurePage, so a reload after a failure becomes visible.
    m_myWebView->setHidden(false);
    applyLayout();
}

// Gives the buttons back the function and picture from the settings; with both false the left one
// is skipped. The function is set even when the button does not exist.
void ViewController::restoreButtonsFromSettings(bool both) {
    struct Side {
        bool left;
        const char* fun;
        const char* image;
    };
    for (const Side side : {Side{true, "NavBarLeftBtnFunction", "LeftBtn"},
                            Side{false, "NavBarRightBtnFunction", "RightBtn"}}) {
        if (side.left && !both) continue;
        const std::string code = settingText(side.fun);
        side.left ? setLeftBtnStrFunction(code) : setRightBtnStrFunction(code);
        auto button = side.left ? leftButton() : rightBtn();
        if (!button) continue;
        const bool shown = !code.empty() && code != "-1";
        if (shown) button->setImage(imageNamed(settingText(side.image)));
        button->setHidden(!shown);
    }
}

// Type "1" shows the background view behind a clear bar, and "0" hides it and paints
// navForeverColor. Other types leave the look as it is.
void ViewController::restoreBarLook() {
    auto bar = navView();
    // Returning here keeps changeNavColor set, so the next page start tries again.
    if (!bar) return;
    const std::string type = settingText("navBackgroundType");
    if (type == "1") {
        bar->setBackgroundColor(ui::Color::clear());
        if (m_barBackground) m_barBackground->setHidden(false);
    } else if (type == "0") {
        if (m_barBackground) m_barBackground->setHidden(true);
        bar->setBackgroundColor(navForeverColor.value_or(ui::Color::clear()));
    }
    changeNavColor = false;
}

// --- Title ---

void ViewController::applyTitleRule(bool whileLoading) {
    // The title is picked in a fixed order: the page entry's title if its bar is shown, then on
    // the start page the script's or the app's title, then the web page's own.
    auto label = titleLabel();
    if (!label) return;
    const std::optional<fnd::Value>& entry = m_myWebView->preloadDic;
    if (!entryText(entry, "Title").empty() && entryText(entry, "NavBarShow") == "1") {
        label->setText(entryText(entry, "Title"));
        return;
    }
    auto web = m_myWebView->myWebView();
    // The start page is known by its address or by having nothing to go back to. While loading, a
    // page opened as a new window also has no history, so the second test does not count for it.
    const bool onStart =
        web->URL() == beginUrl || (!web->canGoBack() && (!whileLoading || !m_myWebView->isNewWindows));
    // jsTitle is used only if the app title is not empty; without one the web page's title is
    // taken.
    if (onStart && !title().empty()) {
        label->setText(jsTitle.empty() ? title() : jsTitle);
        return;
    }
    label->setText(web->title());
}

void ViewController::webViewLoading(PWKWebView& container) {
    if (settingOn("is_nav_menu") && settingOn("isNavTitle")) {
        if (auto label = titleLabel()) {
            // The colour follows the entry only when the page shows its bar, so one page's colour
            // does not carry over to the next.
            if (entryText(container.preloadDic, "NavBarShow") == "1")
                label->setTextColor(colorWithHexString(entryText(container.preloadDic, "TitleColor"), 1)
                                        .value_or(ui::Color::clear()));
            else
                label->setTextColor(titleColor);
        }
        applyTitleRule(true);
    }
    if (settingFloat("TabbarAlpha") < 1 && settingOn("is_bottom_menu")) {
        // Below a see-through tab bar the content runs on under it, so only the hidden height is
        // kept free. The inset gives the end of the page 49 points to scroll clear, and the other
        // sides keep their values.
        webViewBottom = tabBarHiddenHeight;
        auto web = container.myWebView();
        ui::EdgeInsets inset = web->contentInset();
        inset.bottom = 49;
        web->setContentInset(inset);
    }
    // Brings back only bars that snapBars hid; one hidden by a page's own call lacks this flag and
    // stays hidden.
    if (scorllHiddenNavbar && scrolHiddenNav) {
        scrolHiddenNav = false;
        jsHiddenNavBar(false);
    }
    if (scorllHiddenTabbar && scrolHiddenTab) {
        scrolHiddenTab = false;
        jsHiddenTabbar(false);
    }
    applyLayout();
}

void ViewController::webViewTitleDidChange(PWKWebView& container) {
    // The loading state is passed on because the start page test in applyTitleRule depends on it.
    if (settingOn("is_nav_menu") && settingOn("isNavTitle"))
        applyTitleRule(container.myWebView()->isLoading());
}

// --- Finish and failure ---

void ViewController::webViewDidFinishLoad(PWKWebView&) {
    // Ends the first-launch handling: failureStep acts only on state 1 and raises only 0 to 1, so
    // later failures show the failure page.
    firstLoadState = 2;
    saveCookies();
    if (auto label = titleLabel();
        label && label->text().empty() && settingOn("is_nav_menu") && settingOn("isNavTitle"))
        applyTitleRule(false);
}

// Decides what a failure leads to and moves both counters on. On a first launch with no finished
// page, the first failure (reloadTimes 0 to 1) retries. The second (1 to 2) asks the user if there
// is no network, or does nothing if there is. Any other failure shows the failure page.
ViewController::FailureStep ViewController::failureStep(bool firstLaunch, bool haveNet, int& firstLoadState,
                                                        int& reloadTimes) {
    if (firstLoadState == 0) firstLoadState = 1;
    if (reloadTimes == 1) reloadTimes = 2;
    if (!(firstLaunch && firstLoadState == 1)) return FailureStep::ShowFailurePage;
    if (reloadTimes == 0 || reloadTimes == 1) {
        reloadTimes = 1;
        return FailureStep::RetryStartPage;
    }
    // After the user's own reload reloadTimes is 3, which fails this test, so the question is not
    // asked again.
    if (reloadTimes == 2 && !haveNet) return FailureStep::AskToReload;
    return FailureStep::Nothing;
}

// Both lost-connection codes share one text and a timeout has its own. Other errors show their own
// message, or a general text if it is empty.
std::string ViewController::failureHeadline(const fnd::Error& error) {
    if (error.code == webview::kURLErrorNotConnectedToInternet ||
        error.code == webview::kURLErrorNetworkConnectionLost)
        return "网络已断开";
    if (error.code == webview::kURLErrorTimedOut) return "网络请求超时";
    return error.message.empty() ? "网络请求失败" : error.message;
}

bool ViewController::isHaveNet() {
    return net::Reachability::shared().isReachable();
}

void ViewController::webViewDidFailLoad(PWKWebView&, const fnd::Error& error) {
    const bool firstLaunch = KeyChainStore::getFirstLoad() == "1";
    // Call this once per failure, as each call moves the counters.
    switch (failureStep(firstLaunch, isHaveNet(), firstLoadState, reloadTimes)) {
    case FailureStep::RetryStartPage:
        // The retry goes to the start address, not to the one that failed.
        m_myWebView->myWebView()->loadRequest(webview::URLRequest(beginUrl));
        return;
    case FailureStep::AskToReload: {
        auto ask = ui::AlertController::create("网络连接异常", "无法连接到网络，请重新加载");
        // Held weakly because the alert may outlive the screen.
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        ask->addAction(
            ui::AlertAction::create("重新加载", ui::AlertActionStyle::Default, [weakSelf](ui::AlertAction&) {
                auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock());
                if (!screen) return;
                screen->m_myWebView->myWebView()->loadRequest(webview::URLRequest(screen->beginUrl));
                screen->reloadTimes = 3;
            }));
        presentFullScreen(ask);
        return;
    }
    case FailureStep::Nothing:
        return;
    case FailureStep::ShowFailurePage:
        showFailurePage(error);
        return;
    }
}

// The address and texts are stored before the failure page is loaded, since filling it may have to
// wait for that load to end.
void ViewController::showFailurePage(const fnd::Error& error) {
    m_failedUrl = m_startedUrl;
    m_failureTexts = {failureHeadline(error), "错误码：" + std::to_string(error.code)};
    loadFailurePage();
    // Covers a failure page that is already loaded; while it is loading this call returns without
    // doing anything.
    fillFailurePage();
    // The next webViewDidStartLoad shows the web view again.
    m_myWebView->setHidden(true);
    if (tabBarController()) {
        if (auto root = RootContainer::shared())
            root->setCanPanShowLeft(!m_myWebView->myWebView()->canGoBack());
    }
}

void ViewController::fillFailurePage() {
    // A failure may come before the failure page has loaded: its texts wait for the page's load end.
    if (!m_errorWebView || !m_failureTexts || m_errorWebView->isLoading()) return;
    // References into the stored texts, so m_failureTexts must not be reset while they are in use.
    const auto& [title, code] = *m_failureTexts;
    // The texts reach the failure page exactly as they are.
    m_errorWebView->evaluateJavaScript("setErrorTitle(" + webview::javaScriptStringLiteral(title) + ")");
    m_errorWebView->evaluateJavaScript("setErrorCode(" + webview::javaScriptStringLiteral(code) + ")");
}

// Without a label the result is empty text, not an unset value.
std::optional<std::string> ViewController::webViewTitle() {
    auto title = titleLabel();
    return title ? title->text() : std::string();
}

void ViewController::setVCTitle(const std::optional<std::string>& text) {
    // An unset text clears the title.
    if (auto title = titleLabel()) title->setText(text.value_or(""));
}

void ViewController::presentFullScreen(const std::shared_ptr<ui::ViewController>& controller) {
    // Must be set before presenting, since the style is read when the controller is shown.
    controller->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(controller, ui::Animated::Yes);
}

// A plain message with one button that only closes it.
void ViewController::alert(const std::string& title, const std::string& message) {
    auto box = ui::AlertController::create(title, message);
    box->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentFullScreen(box);
}

} // namespace portico
