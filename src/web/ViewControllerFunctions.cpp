// The web page screen's function codes: its entry points (the bar buttons, the tab bar's, the side
// menu's, the floating menu's and the launch advertisement's notifications) and the actions they
// perform.
#include "core/BrowserType.h"
#include "core/CacheCleaning.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/FunctionCodes.h"
#include "web/QRCodeResultController.h"
#include "web/RootContainer.h"
#include "web/ViewController.h"

#include <algorithm>

namespace portico {

namespace {

constexpr const char* kScanCallback = "qrResult";

// A missing text and an empty one both come back as "". Callers that must tell them apart ask
// hasText first.
std::string textIn(const fnd::Value& object, const char* key) {
    return fnd::textOf(object, key).value_or("");
}

bool hasText(const fnd::Value& object, const char* key) {
    return fnd::textOf(object, key).has_value();
}

// Searching backwards from position 0 can match only at the start, so the rest of a long script is
// not scanned. The case counts: "TEL:" does not match "tel:".
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// --- The tab test ---

std::optional<std::int64_t> ViewController::tabIndex() const {
    // There are two ways of not having a tab. No value means there is no tab bar, which
    // belongsToTab lets through for every index; -1 means a tab bar whose children do not include
    // this screen, which matches no real tab.
    auto tabs = tabBarController();
    if (!tabs) return std::nullopt;
    // The child of the tab bar that holds this screen: the navigation controller of its tab.
    ui::ViewControllerPtr holder = navigationController();
    // Without a navigation controller the screen itself may be the tab's child. The cast drops
    // const only so that the pointer can be compared with the list's entries.
    if (!holder) holder = std::const_pointer_cast<ui::ViewController>(shared_from_this());
    const auto& children = tabs->viewControllers();
    const auto it = std::find(children.begin(), children.end(), holder);
    return it == children.end() ? -1 : static_cast<std::int64_t>(it - children.begin());
}

bool ViewController::belongsToTab(std::int64_t index) const {
    const auto mine = tabIndex();
    return !mine || *mine == index;
}

// --- Entry points ---

void ViewController::navBarFuntion(const std::string& code) {
    // The floating menu's codes come through here too, from suspersionBtnClick, so both share the
    // set of codes of the navigation bar.
    performFunction(FunctionCodes::actionFor(FunctionEntry::NavBar, code));
}

void ViewController::performFunction(FunctionAction action) {
    // Each entry point reaches only the actions of its own codes (FunctionCodes).
    auto web = m_myWebView->myWebView();
    switch (action) {
    case FunctionAction::Share:
        return share();
    case FunctionAction::Scan:
        return gotoBarCode();
    case FunctionAction::About:
        return gotoAbout();
    case FunctionAction::CleanCache:
        return cleanCache();
    case FunctionAction::OpenInBrowser:
        return openURLWithBrowser();
    case FunctionAction::Forward:
        return web->goForward();
    case FunctionAction::BackOrPop:
        // The page's own history comes first. Only when it is used up is the screen popped, and
        // only with at least two screens on the stack, since the first one has nothing beneath it.
        if (web->canGoBack()) return m_myWebView->webviewBack();
        if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() >= 2)
            navigation->popViewController(ui::Animated::Yes);
        return;
    case FunctionAction::WindowBack:
        return m_myWebView->webviewBack();
    case FunctionAction::Reload:
        return web->reload();
    case FunctionAction::ConfirmClose:
        return closeApplication();
    case FunctionAction::SideMenu:
        return showSideMenu();
    case FunctionAction::RedPacket:
        return redPacket();
    case FunctionAction::GoBackHome:
        return m_myWebView->webViewGoBackHome();
    case FunctionAction::CloseWindow:
        return m_myWebView->closeWindowWithRefresh(false);
    case FunctionAction::CloseWindowReload:
        return m_myWebView->closeWindowWithRefresh(true);
    case FunctionAction::WatchReachability:
        return startObservingReachability();
    // Codes without an action end here and do nothing. So do LoadJumpUrl and TabRule, which need
    // the data of a notification and are handled in tabBarFunctionClick.
    default:
        return;
    }
}

void ViewController::leftCopyBtnAction() {
    // Code "12" stands for this side's drop-down list and never reaches navBarFuntion. If the
    // other side's button is selected, its list method is called first, then this side's.
    if (m_leftBtnStrFunction != "12") return navBarFuntion(m_leftBtnStrFunction);
    if (auto right = rightBtn(); right && right->isSelected()) showRightNavBarTable();
    showLeftNavBarTable();
}

void ViewController::rightCopyBtnAction() {
    if (m_rightBtnStrFunction != "12") return navBarFuntion(m_rightBtnStrFunction);
    if (auto left = leftButton(); left && left->isSelected()) showLeftNavBarTable();
    showRightNavBarTable();
}

void ViewController::tabBarFunctionClick(const fnd::Notification& note) {
    const fnd::Value& object = note.object;
    // Only the screen of the tab named by "previousIndex" goes on. The index arrives as text, and
    // a missing one is read like "", which counts as tab 0.
    if (!belongsToTab(fnd::intValue(fnd::Value(textIn(object, "previousIndex"))))) return;
    const std::string code = textIn(object, "function");
    auto web = m_myWebView->myWebView();
    const FunctionAction action = FunctionCodes::actionFor(FunctionEntry::TabBar, code);
    // Only the two actions that need texts from the notification are handled here; the others go
    // on to performFunction.
    switch (action) {
    case FunctionAction::LoadJumpUrl:
        // A missing "jumpUrl" loads nothing, so the page on show stays.
        if (hasText(object, "jumpUrl")) web->loadRequest(webview::URLRequest(textIn(object, "jumpUrl")));
        return;
    case FunctionAction::TabRule: {
        if (!hasText(object, "url")) return;
        // Despite its key, this text is run as a script in the page unless it starts with one of
        // the three prefixes below. "tel:123" is loaded as a request, while "refresh()" is
        // evaluated.
        const std::string url = textIn(object, "url");
        // Links for other programs go through the navigation decision, which hands them out.
        if (startsWith(url, "tel:") || startsWith(url, "mailto:") || startsWith(url, "sms:"))
            web->loadRequest(webview::URLRequest(url));
        else
            web->evaluateJavaScript(url);
        return;
    }
    default:
        return performFunction(action);
    }
}

void ViewController::tabBarClick(const fnd::Notification& note) {
    const std::string index = fnd::textOf(note.object).value_or("");
    const std::string refreshMode = textIn(note.userInfo, "refreshMode");
    // Only the tapped tab's own screen loads something and notes the index. The last line of the
    // method runs for the other tabs' screens as well.
    if (belongsToTab(fnd::intValue(fnd::Value(index)))) {
        auto web = m_myWebView->myWebView();
        // An empty currentIndex marks the first tap. Suppose the start page was already asked for:
        // the first tap on tab 2 loads nothing and stores "2", and the next tap with refreshMode
        // "1" reloads the page.
        if (!currentIndex.empty()) {
            if (refreshMode == "1") {
                web->reload();
            } else if (refreshMode == "2") {
                // A local page goes through loadHome, because its file path is kept apart from
                // beginUrl; a web page goes back by way of the container. A refreshMode other than
                // "0", "1" or "2" leaves the page alone.
                if (isLocalHTML)
                    loadHome(*web);
                else
                    m_myWebView->backtToHome(beginUrl);
            } else if (refreshMode == "0") {
                m_myWebView->resetLastPage(*web);
            }
        } else if (!m_startPageAsked) {
            // Not when the view's load has just asked for it: a second request would replace that
            // load as it starts, which on a busy machine left WebKitGTK's main page blank for good.
            loadHome(*web);
        }
        currentIndex = index;
    }
    // Each screen notes the tapped tab, even when it is not its own, because suspersionBtnClick
    // later uses it to decide which screen answers the floating menu.
    SuspersionShowIndex = index;
}

void ViewController::functionPWKWebview(const fnd::Notification& note) {
    // A notification without a text is looked up as the code "". The lookup uses the codes of the
    // Function entry, not those of the bar.
    performFunction(FunctionCodes::actionFor(FunctionEntry::Function, fnd::textOf(note.object).value_or("")));
}

void ViewController::suspersionBtnClick(const fnd::Notification& note) {
    // Before the first tab tap SuspersionShowIndex is empty and reads as 0, so the first tab's
    // screen answers.
    if (!belongsToTab(fnd::intValue(fnd::Value(SuspersionShowIndex)))) return;
    const std::string code = textIn(note.userInfo, "floatMenuItemFunction");
    // Code "11" brings its script along in the notification, which navBarFuntion does not receive,
    // so it is run here.
    if (code == "11") {
        m_myWebView->myWebView()->evaluateJavaScript(textIn(note.userInfo, "floatMenuItemJs"));
        return;
    }
    navBarFuntion(code);
}

std::optional<std::string> ViewController::qrResultAddress(const fnd::Notification& note) {
    const std::string title = textIn(note.object, "title");
    if (!title.empty())
        if (auto label = titleLabel()) label->setText(title);
    auto tabs = tabBarController();
    // The result goes to the screen of the selected tab. Outside a tab bar this test is skipped,
    // because there is no selected index to read.
    if (tabs && !belongsToTab(static_cast<std::int64_t>(tabs->selectedIndex()))) return std::nullopt;
    const std::string url = textIn(note.object, "urlString");
    // Only web addresses are opened; anything else is shown as text.
    if (fnd::isHttpUrl(url)) return url;
    // The text is shown and no address is returned, so QRCodeResult and QRCodeResult12 have
    // nothing left to do.
    alert("", url);
    return std::nullopt;
}

void ViewController::QRCodeResult(const fnd::Notification& note) {
    // The scanned address replaces the page in this screen, while QRCodeResult12 opens it in a new
    // screen and leaves this page as it is.
    if (auto url = qrResultAddress(note)) m_myWebView->myWebView()->loadRequest(webview::URLRequest(*url));
}

void ViewController::QRCodeResult12(const fnd::Notification& note) {
    if (auto url = qrResultAddress(note)) goToQRVCWithURL(*url);
}

// --- Actions ---

void ViewController::getshareMsg(std::function<void(const ShareMsg&)> block) {
    auto web = m_myWebView->myWebView();
    // The answer to the script comes later, so the page is held weakly. If it is gone by then, the
    // block is not called at all, and callers must not count on an answer.
    std::weak_ptr<webview::WebView> weakWeb = web;
    // One expression reads the three marked parts and the description; it leaves nothing in the page.
    static constexpr const char* kScript =
        "(function(){"
        "var t=document.getElementsByClassName('QZMTitle')[0];"
        "var i=document.getElementsByClassName('QZMimg')[0];"
        "var c=document.getElementsByClassName('QZMContent')[0];"
        "var d='';var m=document.getElementsByTagName('meta');"
        "for(var k=0;k<m.length;k++){if(typeof "
        "m[k].name!=='undefined'&&m[k].name.toLowerCase()==='description')"
        "{d=m[k].content;}}"
        "return {title:t?t.innerHTML:null,hasImage:!!i,image:i?(i.src==null?'':String(i.src)):null,"
        "content:c?c.innerHTML:null,description:String(d==null?'':d)};"
        "})()";
    // The script takes the first element of each marked class. Its loop over the meta tags does
    // not stop at a match, so the last description wins.
    web->evaluateJavaScript(kScript, [weakWeb, block = std::move(block)](fnd::Result<fnd::Value> result) {
        auto page = weakWeb.lock();
        if (!page) return;
        // When the script fails or returns something else, an empty object takes its place. The
        // record then still gets the page's own title and address.
        const fnd::Value parts = result.ok() && result->is_object() ? *result : fnd::Value::object();
        ShareMsg message;
        const fnd::Value title = parts.value("title", fnd::Value());
        // Only a missing title element, which arrives as null, falls back to the page's title. An
        // element that is there but empty gives an empty title.
        message.title = title.is_string() ? title.get<std::string>() : page->title();
        if (parts.value("hasImage", false) == fnd::Value(true))
            message.imageurl = fnd::textOf(parts, "image").value_or("");
        const std::string content = fnd::textOf(parts, "content").value_or("");
        const std::string description = fnd::textOf(parts, "description").value_or("");
        // The first text that is not empty is taken, in the order content, description, title.
        // With an empty content and the description "News" the result is "News"; with both empty
        // it is the title chosen above.
        message.content = !content.empty() ? content : (!description.empty() ? description : message.title);
        // The address is read when the answer arrives, not when sharing was asked for.
        message.targetUrl = page->URL();
        if (block) block(message);
    });
}

void ViewController::share() {
    // Reading the page takes time, so the container is held weakly and nothing is shared once it
    // has gone.
    std::weak_ptr<PWKWebView> weak = m_myWebView;
    getshareMsg([weak](const ShareMsg& message) {
        auto container = weak.lock();
        if (!container) return;
        if (auto& service = ScreenServices::shared().share)
            service(*container, message);
        else
            log::info("screen", "sharing is not available");
    });
}

void ViewController::openURLWithBrowser() {
    if (!settingOn("JSControlOpenUrl")) return alert("提示", "没有开启浏览器打开地址功能");
    std::string type = settingText("BrowserType");
    if (type.empty()) type = "0";
    // Only the one-digit texts "0" to "3" pass, with "" read as "0" above. The subtraction below
    // relies on this: "2" gives '2' - '0' = 2.
    if (type != "0" && type != "1" && type != "2" && type != "3") return;
    BrowserType browser;
    browser.setUrl(m_myWebView->myWebView()->URL());
    browser.dealWithBrowserBType(static_cast<std::int32_t>(type[0] - '0'));
}

void ViewController::gotoBarCode() {
    // The services are functions that may not be set. With no scanner the tap leaves only a log
    // line.
    if (auto& service = ScreenServices::shared().scanQRCode)
        service(*m_myWebView, kScanCallback);
    else
        log::info("screen", "the scanner is not available");
}

void ViewController::gotoAbout() {
    auto navigation = navigationController();
    auto& make = ScreenServices::shared().makeAboutPage;
    // The about page needs both a navigation controller to be pushed on and a service that makes
    // it. The service may also return nothing, and then no screen is pushed.
    if (!navigation || !make) return;
    if (auto about = make()) navigation->pushViewController(about, ui::Animated::Yes);
}

void ViewController::cleanCache() {
    auto w = view()->window();
    std::weak_ptr<ViewController> weak = std::static_pointer_cast<ViewController>(shared_from_this());
    // The progress display goes into the window when the view is in one, otherwise into the view.
    // The callback keeps it in m_cleanHud, and holds the screen weakly because it may be closed in
    // the meantime.
    CacheCleaning::cleanCacheWithHUD("is_clear_cache", w ? ui::ViewPtr(w) : view(),
                                     [weak](const ui::ProgressHUDPtr& hud) {
                                         if (auto screen = weak.lock()) screen->m_cleanHud = hud;
                                     });
}

void ViewController::closeApplication() {
    auto ask = ui::AlertController::create("提醒", "是否关闭应用");
    ask->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    // Only this button ends the application; the cancel button has no action attached.
    ask->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [](ui::AlertAction&) {
        ui::Application::sharedApplication().terminate(0);
    }));
    presentFullScreen(ask);
}

void ViewController::showSideMenu() {
    // The setting is checked here for the user's tap, with a message when it is off.
    // jsShowLeftView, the way in for pages, does not ask it.
    if (!settingOn("is_left_menu")) return alert("提示", "没有开启展示左栏功能");
    if (auto root = RootContainer::shared()) root->showLeftViewController();
}

void ViewController::redPacket() {
    // The offer at hand is opened before getHongBao runs, because the answer to that report brings
    // the next offer. The report is sent even when there was no offer to open.
    if (!hongbaoURL.empty()) pushToQRCodeResultControllerWithUrl(hongbaoURL, hongbaoTitle);
    getHongBao();
}

void ViewController::goToQRVCWithURL(const std::string& url) {
    QRCodeResultController::pushFrom(shared_from_this(), url);
}

void ViewController::pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title) {
    QRCodeResultController::pushFrom(shared_from_this(), url, title);
}

void ViewController::loadHome(webview::WebView& web) {
    if (isLocalHTML)
        web.loadRequest(
            webview::URLRequest("file://" + fnd::percentEncode(m_localHtmlPath, fnd::kUrlPathAllowed)));
    else
        web.loadRequest(webview::URLRequest(beginUrl));
}

void ViewController::reloadHomePage() {
    // The container may be hidden at this point, so it is shown again. The cached website data is
    // told to go before the start page is requested.
    m_myWebView->setHidden(false);
    cleanTrash();
    loadHome(*m_myWebView->myWebView());
}

void ViewController::cleanTrash() {
    // The engine drops its cached website data itself; its folders stay in place while it runs.
    CacheCleaning::cleanWebsiteData();
}

} // namespace portico
