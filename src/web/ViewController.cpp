/*
 * Runs one web page screen: a main web view under a hand-drawn navigation bar, with a second web
 * view behind it for load failures. Building the view creates the parts, the set-up after it turns
 * settings into heights and offsets held in fields, and one layout method makes frames of them.
 * Rotation and status bar changes take the same path: new field values first, then the layout.
 * Notifications, taps and script messages reach the screen through weak references, so a waiting
 * callback does not keep it alive.
 */
#include "web/ViewController.h"

#include "core/CacheCleaning.h"
#include "core/CacheManager.h"
#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "core/helpers/StringHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/webview/NavigationDelegate.h"
#include "platform/webview/ScriptLiteral.h"
#include "platform/webview/UserContentController.h"
#include "platform/webview/WebViewConfiguration.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/LocalResource.h"
#include "web/RootContainer.h"
#include "web/ViewControllerLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace portico {

namespace {

std::string fileUrl(const std::string& path) {
    return "file://" + fnd::percentEncode(path, fnd::kUrlPathAllowed);
}

} // namespace

// The script alerts of the load-failure page: the screen's alert with the configured OK button.
class ViewController::ErrorPagePanels : public webview::UIDelegate, public webview::NavigationDelegate {
public:
    // Held weakly because the screen owns this object in m_errorPagePanels; a strong pointer back
    // would keep both alive for good.
    explicit ErrorPagePanels(std::weak_ptr<ui::ViewController> screen) : m_screen(std::move(screen)) {}
    void runJavaScriptAlertPanel(webview::WebView&, const std::string& message, const webview::FrameInfo&,
                                 std::function<void()> completionHandler) override {
        auto screen = m_screen.lock();
        // The script that called alert waits for this handler, so it is answered even when no
        // screen is left to show the panel.
        if (!screen) return completionHandler();
        auto panel = ui::AlertController::create(message, "");
        // Shared by all copies of the action's callback. The exchange in the callback empties the
        // box before the call, so the handler runs at most once however often the action fires.
        auto done = std::make_shared<std::function<void()>>(std::move(completionHandler));
        panel->addAction(ui::AlertAction::create(settingTextOr("alert_sure_ios", "确定"),
                                                 ui::AlertActionStyle::Cancel, [done](ui::AlertAction&) {
                                                     if (*done) std::exchange(*done, {})();
                                                 }));
        panel->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        screen->presentViewController(panel, ui::Animated::Yes);
    }
    // A failure that came before the page itself had loaded is written into it now.
    void didFinishNavigation(webview::WebView&) override {
        if (auto screen = std::static_pointer_cast<ViewController>(m_screen.lock()))
            screen->fillFailurePage();
    }

private:
    std::weak_ptr<ui::ViewController> m_screen;
};

std::shared_ptr<ViewController> ViewController::create() {
    return std::make_shared<ViewController>();
}

// Fills the fields that viewDidLoad and its helpers read, so it has to finish before the view
// loads. For any background type but "0" navBgColor stays unset; a picture is read from the
// settings later, in setUpNavigationBar.
std::shared_ptr<ViewController> ViewController::makeFromSettings(const std::string& url) {
    auto screen = create();
    screen->titleColor = settingColor("NavBarTitleColor", 1);
    if (settingText("navBackgroundType") == "0")
        screen->navBgColor = settingColor("NavBarBgColor", settingFloat("NavBarAlpha"));
    screen->beginUrl = url;
    return screen;
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The reachability monitor is shared and outlives the screen, so the observer is taken out
    // here. There is none when the watcher was never started.
    if (m_reachabilityObserver) net::Reachability::shared().removeObserver(*m_reachabilityObserver);
}

std::shared_ptr<ViewController> ViewController::self() {
    // Works only once a shared_ptr owns the screen, as after create(); called from the
    // constructor, shared_from_this would throw.
    return std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::setLeftBtnStrFunction(const std::string& code) {
    m_leftBtnStrFunction = code;
    // Both an empty code and "-1" mean that the button has no function, so it is hidden. Without a
    // button the code is still stored.
    if (auto button = leftButton()) button->setHidden(code.empty() || code == "-1");
}

void ViewController::setRightBtnStrFunction(const std::string& code) {
    m_rightBtnStrFunction = code;
    if (auto button = rightBtn()) button->setHidden(code.empty() || code == "-1");
}

// The order of adding is the stacking order: the bottom strip lies lowest, then the page, then the
// menu view, and the bar on top, where it can cover a page that runs under it. The frames given
// here are provisional; applyLayout sets the real ones.
void ViewController::loadView() {
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    setView(root);

    m_bottomView = std::make_shared<ui::View>();
    root->addSubview(m_bottomView);

    m_myWebView = PWKWebView::create(bounds);
    root->addSubview(m_myWebView);

    m_showMenuView = std::make_shared<ui::View>();
    root->addSubview(m_showMenuView);

    auto bar = std::make_shared<CustomNavBar>(ui::Rect(0, 0, bounds.width(), 64));
    bar->canTouch = true;
    root->addSubview(bar);
    m_navView = bar;

    auto title = std::make_shared<ui::Label>();
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::boldSystemFont(17));
    bar->addSubview(title);
    m_titleLabel = title;

    // The buttons belong to the view and the view to the screen, so a strong capture in their
    // actions would close an ownership cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto left = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 20, 44, 44));
    left->addTarget(
        [weakSelf](ui::Control&) {
            if (auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock()))
                screen->showLetfView();
        },
        ui::kControlEventTouchUpInside);
    bar->addSubview(left);
    m_leftButton = left;

    auto right = ui::Button::create(ui::ButtonType::Custom, ui::Rect(bounds.width() - 44, 20, 44, 44));
    right->addTarget(
        [weakSelf](ui::Control&) {
            if (auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock())) screen->showMenu();
        },
        ui::kControlEventTouchUpInside);
    bar->addSubview(right);
    m_rightBtn = right;

    auto line = std::make_shared<ui::View>();
    bar->addSubview(line);
    m_navBarLineView = line;
}

// The order matters. Old caches go before anything loads, readStartState decides between a local
// and a remote page, and measureStatusBar supplies the heights that the bar set-up needs. The web
// view's delegates are set before the first load, so that none of its callbacks is missed.
void ViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    cleanCachesForANewVersion();
    readStartState();
    measureStatusBar();
    const double alpha = settingFloat("NavBarAlpha");
    if (settingOn("is_nav_menu"))
        setUpNavigationBar(alpha);
    else
        setUpStatusStrip(alpha);
    reserveBottomSpace();
    urlStr = beginUrl;
    addLoadFailurePage();
    m_myWebView->setDelegate(std::static_pointer_cast<PWKWebViewDelegate>(self()));
    m_myWebView->setJsDelegate(std::static_pointer_cast<PWKJSDelegate>(self()));
    // Under a bottom menu a remote page is not loaded here unless loadUrl is set. A local page
    // loads in either case.
    if (isLocalHTML || !settingOn("is_bottom_menu") || loadUrl) loadStartPage();
    // The reachability watcher runs from now on.
    startReachabilityWatcher();
    loadSavedCookies();
    // A fully transparent bar lets touches through to the page and shows no title.
    if (alpha == 0) {
        navView()->canTouch = false;
        titleLabel()->setHidden(true);
    }
    // The watcher already announces changes, but reachabilityChanged returns at once until
    // startObservingReachability sets this flag.
    isObserver = false;
    reloadTimes = 0;
    applyLayout();
}

void ViewController::cleanCachesForANewVersion() {
    // With local resources the caches are cleaned once per bundle version.
    if (!settingOn("isReadResource")) return;
    // A first run has no stored version and therefore counts as a new one. A bundle without a
    // version stores an empty text, which matches at the next start, so it does not clean again
    // each time.
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    const auto version = fnd::textOf(fnd::Bundle::main().infoDictionary(), "CFBundleVersion").value_or("");
    const auto stored = defaults.stringForKey("myBundleVersion");
    if (!stored || *stored != version) {
        defaults.setObject("myBundleVersion", version);
        CacheCleaning::clean();
    }
}

void ViewController::readStartState() {
    // Decided before any load, because loadStartPage, localReload and reloadSelf all choose
    // between the file and the address by isLocalHTML.
    const auto localPage = localHtmlPathFor(beginUrl);
    isLocalHTML = localPage.has_value();
    m_localHtmlPath = localPage.value_or("");
    // A bottom menu turns this on even when its own setting is off. It takes effect only together
    // with isNotchScreen(), at set-up and after a rotation.
    iphonexBottom = settingOn("iphonexBottom") || settingOn("is_bottom_menu");
    view()->setBackgroundColor(ui::Color::whiteColor());
    m_bottomView->setBackgroundColor(settingColor("iPhoneXColor", 1));
    addObserver();
    scorllHiddenNavbar = settingOn("SlideHideNavLayout");
    scorllHiddenTabbar = settingOn("SlideHideTabLayout");
}

void ViewController::measureStatusBar() {
    // The heights are cut to whole points while leftBtnTop keeps the fraction. A status bar of 47
    // points gives a navBarHeight of 47 + 44 = 91.
    const double statusFrameHeight = ui::Application::sharedApplication().statusBarFrame().height();
    statusBarHeight = static_cast<int>(statusFrameHeight);
    navBarHeight = statusBarHeight + 44;
    leftBtnTop = statusFrameHeight;
}

void ViewController::setUpNavigationBar(double alpha) {
    auto bar = navView();
    auto title = titleLabel();
    auto left = leftButton();
    auto right = rightBtn();
    auto line = navBarLineView();
    // A bar that is not opaque lies over the page, which then starts under it.
    webViewTop = alpha < 1 ? -navBarHeight : 0;
    // webViewTop counts from the bar's lower edge, since applyLayout starts the page at navHight +
    // webViewTop. With a navBarHeight of 64, alpha 0.5 gives 64 - 64 = 0, a page running under the
    // bar, and alpha 1 gives 64, a page below it.
    navHight = navBarHeight;
    title->setTextColor(titleColor);
    // A size of 0 keeps the bold 17-point font that loadView set.
    if (const auto size = settingInt("NavBarTitleFont"); size != 0)
        title->setFont(ui::Font::systemFont(static_cast<double>(size)));
    const std::string backgroundType = settingText("navBackgroundType");
    if (backgroundType == "1") {
        if (auto image = imageByApplyingAlpha(alpha, imageNamed(settingText("navBackgroundImageiOS")))) {
            // The picture goes in at index 0, behind the title and the buttons, and takes no
            // touches, so it does not get in the way of the bar's own handling.
            auto background = std::make_shared<ui::ImageView>(bar->bounds());
            background->setImage(image);
            background->setConstraints(ui::Constraints::fill());
            background->setUserInteractionEnabled(false);
            bar->insertSubview(background, 0);
            m_barBackground = background;
        }
    } else if (backgroundType == "0") {
        // Without a navBgColor the bar turns clear, while navForeverColor stays unset and so still
        // tells "no colour" from "clear".
        bar->setBackgroundColor(navBgColor.value_or(ui::Color::clear()));
        navForeverColor = navBgColor;
    }
    title->setUserInteractionEnabled(false);
    if (settingOn("isNavTitle")) {
        if (!this->title().empty()) title->setText(this->title());
        title->setHidden(false);
    } else {
        title->setHidden(true);
    }
    left->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    right->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    line->setHidden(alpha < 1);
    // The two setters come first because they also show or hide their buttons. The checks after
    // them read the stored codes to decide whether a button gets its picture.
    leftBtnStr = settingText("LeftBtn");
    setLeftBtnStrFunction(settingText("NavBarLeftBtnFunction"));
    setRightBtnStrFunction(settingText("NavBarRightBtnFunction"));
    if (!m_rightBtnStrFunction.empty() && m_rightBtnStrFunction != "-1")
        right->setImage(imageNamed(settingText("RightBtn")));
    else
        right->setHidden(true);
    if (!m_leftBtnStrFunction.empty() && m_leftBtnStrFunction != "-1")
        left->setImage(imageNamed(leftBtnStr));
    else
        left->setHidden(true);
    line->setBackgroundColor(settingColor("NavBarLineColor", alpha));
}

// The counterpart of setUpNavigationBar when "is_nav_menu" is off. With a 20-point status bar,
// alpha 1 gives a 20-point strip with the page below it; any lower alpha gives height 0, and the
// page starts at the very top.
void ViewController::setUpStatusStrip(double alpha) {
    // Without a navigation bar only the status bar's strip shows, in its own colour.
    navHight = alpha < 1 ? 0 : statusBarHeight;
    navBarLineView()->setHidden(true);
    // Rotation and status bar changes pass this flag to the layout rules, which would otherwise be
    // told that a navigation bar is there.
    navBarHideen = true;
    webViewTop = 0;
    navView()->setBackgroundColor(settingColor("StatusBarColor", alpha));
    titleLabel()->setHidden(true);
    // Overrides what readStartState took from "SlideHideNavLayout", so this step has to run after
    // it: there is no bar here to slide away.
    scorllHiddenNavbar = false;
    leftButton()->setHidden(true);
    rightBtn()->setHidden(true);
}

void ViewController::reserveBottomSpace() {
    BottomInputs bottom;
    bottom.isBottomMenu = settingOn("is_bottom_menu");
    bottom.bottomMenuHeight = settingInt("bottom_menu_height");
    bottom.isCopyrightBtn = settingOn("is_copyrightBtn");
    bottom.tabbarAlpha = bottom.isBottomMenu ? settingFloat("TabbarAlpha") : 0;
    bottom.notchInset = isNotchScreen() && iphonexBottom;
    bottom.tall = view()->bounds().height() > view()->bounds().width();
    if (bottom.isBottomMenu) tabbarAlpha = bottom.tabbarAlpha;
    // No hidden state of the tab bar goes in at set-up. After a rotation
    // statusBarOrientationChange works out the same three heights again, then taking into account
    // whether the bar is hidden.
    const BottomHeights heights = bottomHeightsAtSetUp(bottom);
    tabBarNotHiddenHeight = heights.tabBarNotHiddenHeight;
    tabBarHiddenHeight = heights.tabBarHiddenHeight;
    webViewBottom = heights.webViewBottom;
    // Only a screen without a bottom menu makes the button here. applyLayout then hangs it, 20
    // points high, on the page's lower edge.
    if (!bottom.isBottomMenu && bottom.isCopyrightBtn) {
        m_copyrightBtn = ui::Button::create(ui::ButtonType::Custom);
        m_copyrightBtn->setBackgroundColor(ui::Color::white(1, settingFloat("TabbarAlpha")));
        m_copyrightBtn->titleLabel()->setFont(ui::Font::systemFont(13));
        m_copyrightBtn->setTitleColor(ui::Color::black());
        if (settingText("WebAppCodeVersion") == "3") m_copyrightBtn->setTitle(settingText("copyrightTitle"));
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        m_copyrightBtn->addTarget(
            [weakSelf](ui::Control&) {
                if (auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock()))
                    screen->jumpToQELM();
            },
            ui::kControlEventTouchUpInside);
        view()->addSubview(m_copyrightBtn);
    }
    m_showMenuView->setHidden(true);
}

void ViewController::addLoadFailurePage() {
    // The load-failure page waits behind the container; its "reload" message comes back here.
    webview::WebViewConfiguration configuration;
    // A controller of its own registers the handler for this web view. The messages still pass the
    // origin check in errorPageMessage before they do anything.
    configuration.userContentController = std::make_shared<webview::UserContentController>();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    configuration.userContentController->addRelayedScriptMessageHandler(
        [weakSelf](const webview::ScriptMessage& message) {
            if (auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock()))
                screen->errorPageMessage(message);
        },
        "local_tevlan_obj");
    m_errorWebView = std::make_shared<webview::WebView>(view()->bounds(), configuration);
    // Kept in a member so that the delegate lives as long as the screen, whether or not the web
    // view holds on to it.
    m_errorPagePanels = std::make_shared<ErrorPagePanels>(weak_from_this());
    m_errorWebView->setUIDelegate(m_errorPagePanels);
    m_errorWebView->setNavigationDelegate(m_errorPagePanels);
    view()->insertSubviewBelow(m_errorWebView, m_myWebView);
    // The page itself loads at the first failure: loaded now it would hold a web process of its own
    // for the whole run.
}

// Asks for the page once per screen. The flag is set before the file is looked up, so later
// failures neither load nor search again, even when no file was found. A call before
// addLoadFailurePage leaves the flag alone, and a later one can still load. When the load ends,
// didFinishNavigation calls fillFailurePage.
void ViewController::loadFailurePage() {
    if (m_failurePageRequested || !m_errorWebView) return;
    m_failurePageRequested = true;
    if (const auto failPage = readLoadFail())
        m_errorWebView->loadRequest(webview::URLRequest(fileUrl(*failPage)));
}

void ViewController::loadStartPage() {
    m_startPageAsked = true;
    if (isLocalHTML) {
        m_myWebView->myWebView()->loadRequest(webview::URLRequest(fileUrl(m_localHtmlPath)));
        return;
    }
    const std::string encoded = encodeStartUrl(beginUrl);
    // Stored before the test for an empty address, so with nothing to load currentUrlStr becomes
    // empty and does not keep an earlier address.
    m_myWebView->currentUrlStr = encoded;
    if (encoded.empty()) return;
    m_myWebView->myWebView()->loadRequest(webview::URLRequest(encoded));
}

void ViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) {
        // The tab bar shows only while this screen is the root of its tab's stack.
        const bool root = isTabItemVC();
        if (auto container = RootContainer::shared()) container->setShowsTabBar(root);
        // A drawn tab bar is asked to slide itself out or in. Only without one is the tab bar
        // controller's own bar switched.
        if (auto drawn = tabBarOf(*this))
            drawn->tabBarHidden(!root);
        else
            tabs->setTabBarHidden(!root);
    }
    applyLayout();
}

void ViewController::viewDidLayoutSubviews() {
    applyLayout();
}

std::shared_ptr<CustomTabBar> ViewController::tabBarHost() const {
    return tabBarOf(*this);
}

// A stack of exactly one controller means that this screen is its root. A pushed screen makes the
// stack longer, and a screen outside any navigation controller gives false.
bool ViewController::isTabItemVC() const {
    auto navigation = navigationController();
    return navigation && navigation->viewControllers().size() == 1;
}

void ViewController::applyLayout() {
    if (!isViewLoaded()) return;
    const ui::Rect bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();
    if (auto bar = navView()) bar->setFrame(ui::Rect(0, 0, W, std::max(0.0, navHight)));
    if (auto title = titleLabel()) title->setFrame(ui::Rect(64, leftBtnTop, std::max(0.0, W - 128), 44));
    if (auto left = leftButton()) left->setFrame(ui::Rect(leftBtnL, leftBtnTop, 44, 44));
    if (auto right = rightBtn()) right->setFrame(ui::Rect(W - rightBtnR - 44, leftBtnTop, 44, 44));
    // The line takes the last half point inside the bar; for a bar of height 0 it is held at the
    // top edge.
    if (auto line = navBarLineView()) line->setFrame(ui::Rect(0, std::max(0.0, navHight - 0.5), W, 0.5));
    // With H 800, webViewBottom 49 and navHight 64, a webViewTop of 0 gives a page from 64 that is
    // 687 high; a webViewTop of -64 gives one from 0 that is 751 high. The height never falls
    // below 0, even when the bars need more room than the view has.
    const double top = navHight + webViewTop;
    const ui::Rect content(0, top, W, std::max(0.0, H - webViewBottom - top));
    if (m_myWebView) m_myWebView->setFrame(content);
    // The failure page shares the page's frame, so one can take the other's place without a shift.
    if (m_errorWebView) m_errorWebView->setFrame(content);
    if (m_bottomView) m_bottomView->setFrame(ui::Rect(0, H - webViewBottom, W, webViewBottom));
    if (m_copyrightBtn) m_copyrightBtn->setFrame(ui::Rect(0, content.maxY(), W, 20));
    if (m_showMenuView) m_showMenuView->setFrame(ui::Rect(0, navHight, W, 0));
}

void ViewController::addObserver() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Looks the screen up anew at each note; once the screen is gone the result is null and the
    // blocks below do nothing.
    auto screen = [weakSelf] { return std::static_pointer_cast<ViewController>(weakSelf.lock()); };
    m_observers.push_back(
        center.addObserver(ui::kApplicationDidChangeStatusBarOrientationNotification, [screen](const auto&) {
            if (auto s = screen()) s->statusBarOrientationChange();
        }));
    m_observers.push_back(
        center.addObserver(notification::kStatusBarHidden, [screen](const fnd::Notification& note) {
            // A note without "barHidden" counts as false, that is, as a status bar that shows.
            const fnd::Value* hidden = fnd::find(note.userInfo, "barHidden");
            if (auto s = screen()) s->statusBarHidden(hidden && fnd::boolValue(*hidden));
        }));
    using Handler = void (ViewController::*)(const fnd::Notification&);
    // These handlers take the whole note. A further one of this kind needs only a row here, and
    // the loop gives it the same weak lookup.
    const std::pair<const char*, Handler> handlers[] = {
        {notification::kTabBarClick, &ViewController::tabBarClick},
        {notification::kTabBarFunctionClick, &ViewController::tabBarFunctionClick},
        {notification::kQRCodeResult, &ViewController::QRCodeResult},
        {notification::kQRCodeResult12, &ViewController::QRCodeResult12},
        {notification::kFunctionPWKWebview, &ViewController::functionPWKWebview},
        {notification::kTabbarcolor, &ViewController::changeTabbarBgColor},
        {notification::kSuspersionBtnClick, &ViewController::suspersionBtnClick},
        {notification::kSetCopyrightBtn, &ViewController::setCopyrightBtn},
    };
    for (const auto& entry : handlers) {
        // Copied out of the table, because the local array no longer exists when a note arrives.
        const auto handler = entry.second;
        m_observers.push_back(
            center.addObserver(entry.first, [screen, handler](const fnd::Notification& note) {
                if (auto s = screen()) ((*s).*handler)(note);
            }));
    }
    m_observers.push_back(center.addObserver("UIKeyboardWillShowNotification", [screen](const auto&) {
        if (auto s = screen()) s->keyboardWillShow();
    }));
    m_observers.push_back(center.addObserver("UIKeyboardWillHideNotification", [screen](const auto&) {
        if (auto s = screen()) s->keyboardWillHide();
    }));
}

void ViewController::showLetfView() {
    auto left = leftButton();
    // The tag picks the action: any value but 0 makes the tap a step back in the web view, and 0
    // hands it to leftCopyBtnAction.
    if (left && left->tag() != 0) return m_myWebView->webviewBack();
    leftCopyBtnAction();
}

void ViewController::showMenu() {
    rightCopyBtnAction();
}

// The first load-fail entry in the resource map settles the result: whatever the bundle gives for
// it is returned, even nothing, and the default page is not tried. The default serves only when
// there is no map or no such key. Keys and values belong together by index.
std::optional<std::string> ViewController::readLoadFail() {
    const auto& bundle = fnd::Bundle::main();
    if (const auto map = LocalResourceMap::read(bundle)) {
        for (std::size_t i = 0; i < map->keys().size(); ++i) {
            if (map->keys()[i] != LocalResourceMap::kLoadFailKey) continue;
            // Only a file inside the bundle's folder "LocalResource".
            return bundle.pathForResource(std::string(LocalResourceMap::kFolder) + "/" + map->values()[i]);
        }
    }
    return bundle.pathForResource(std::string(CustomerSitePolicy::kLoadFailFolder) + "/index.html");
}

void ViewController::errorPageMessage(const webview::ScriptMessage& message) {
    // The same check as every bridge command: the load-failure page is one of the application's own.
    const std::string top = PWKWebView::topPageOf(message);
    if (!CustomerSitePolicy::current()->allowsMessage({message.frameOrigin, message.frameURL, top})) {
        log::warn("screen", "refused a load-failure page message from the origin " + message.frameOrigin);
        return;
    }
    // The body comes from a script and can be of any type, so it has to be an object before
    // "methodName" is read. Other method names are dropped without a log line.
    if (!message.body.is_object()) return;
    if (fnd::textOf(message.body, "methodName").value_or("") != "localReload") return;
    localReload();
}

void ViewController::localReload() {
    auto web = m_myWebView->myWebView();
    // The page that failed is loaded again. The view still holds the page before it (a load that
    // fails before its answer leaves no history entry), which a reload would load instead.
    if (fnd::isHttpUrl(m_failedUrl)) return web->loadRequest(webview::URLRequest(m_failedUrl));
    // Reached only when no http(s) address of a failed load is known. With history behind it the
    // view reloads what it holds; without, the start page is loaded anew from its file or its
    // address.
    if (web->canGoBack()) return web->reload();
    if (isLocalHTML) return web->loadRequest(webview::URLRequest(fileUrl(m_localHtmlPath)));
    web->loadRequest(webview::URLRequest(beginUrl));
}

void ViewController::network() {
    // No cellular-data restriction exists on this system: the state is always "not restricted".
    log::debug("screen", "cellular data not restricted");
}

// Compares the index of this screen's navigation controller among the tabs with currentIndex.
// Without a tab bar controller the position stays 0, so the screen is current when currentIndex
// reads as 0. A navigation controller that is not among the tabs gives -1, which fits no tab's
// index.
bool ViewController::isCurrentTab() const {
    std::int64_t position = 0;
    if (auto tabs = tabBarController()) {
        auto navigation = navigationController();
        const auto& children = tabs->childViewControllers();
        const auto it = std::find(children.begin(), children.end(), navigation);
        position = it == children.end() ? -1 : static_cast<std::int64_t>(it - children.begin());
    }
    return position == fnd::intValue(currentIndex);
}

void ViewController::reloadSelf() {
    // Each watching screen hears of the same network change; this check leaves the reload to the
    // one in the selected tab. What is loaded is the start page, not the page last shown.
    if (!isCurrentTab()) return;
    auto web = m_myWebView->myWebView();
    if (isLocalHTML)
        web->loadRequest(webview::URLRequest(fileUrl(m_localHtmlPath)));
    else
        web->loadRequest(webview::URLRequest(beginUrl));
}

void ViewController::startObservingReachability() {
    // Set before the watcher starts, so that a status reported during registration would already
    // count. After viewDidLoad the watcher is registered, and setting the flag is what makes the
    // screen act.
    isObserver = true;
    startReachabilityWatcher();
    network();
}

void ViewController::startReachabilityWatcher() {
    // Both viewDidLoad and startObservingReachability come here. A second registration would
    // announce each change twice and overwrite the token that the destructor needs to remove the
    // first.
    if (m_reachabilityObserver) return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    m_reachabilityObserver = net::Reachability::shared().addObserver([weakSelf](net::NetworkStatus status) {
        auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock());
        if (!screen) return;
        // Every change is announced (the containers' network monitors listen); the screen itself
        // acts only once it watches.
        fnd::NotificationCenter::defaultCenter().post(notification::kNetworkReachabilityChangedNotification,
                                                      static_cast<int>(status));
        screen->reachabilityChanged(status);
    });
}

void ViewController::reachabilityChanged(net::NetworkStatus status) {
    if (!isObserver) return;
    if (status != net::NetworkStatus::NotReachable) {
        // Only the step from unreachable to reachable reloads, and only while firstLoadState is 1.
        // A change from one kind of connection to another finds isReachable already true and loads
        // nothing.
        if (!isReachable && firstLoadState == 1) reloadSelf();
        isReachable = true;
        return;
    }
    isReachable = false;
    auto alert = ui::AlertController::create("网络连接异常", "无法连接到网络，是否前去设置？");
    alert->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    // The application's page of the system settings: a desktop has none, so the opener refuses it.
    alert->addAction(ui::AlertAction::create("设置", ui::AlertActionStyle::Default, [](ui::AlertAction&) {
        ui::Application::sharedApplication().openURL("app-settings:");
    }));
    presentViewController(alert, ui::Animated::Yes);
}

void ViewController::statusBarOrientationChange() {
    // changeOri works for a single rotation: it puts the fixed heights 20 and 20 + 44 = 64 in
    // place of the measured ones and is cleared at once, so the next rotation measures again.
    if (changeOri) {
        statusBarHeight = 20;
        navBarHeight = 64;
        changeOri = false;
    } else {
        statusBarHeight = static_cast<int>(ui::Application::sharedApplication().statusBarFrame().height());
        navBarHeight = statusBarHeight + 44;
    }
    const ui::InterfaceOrientation o = ui::Application::sharedApplication().statusBarOrientation();
    RotationInputs in;
    switch (o) {
    case ui::InterfaceOrientation::PortraitUpsideDown:
        in.orientation = StatusBarOrientation::PortraitUpsideDown;
        break;
    case ui::InterfaceOrientation::LandscapeLeft:
        in.orientation = StatusBarOrientation::LandscapeLeft;
        break;
    case ui::InterfaceOrientation::LandscapeRight:
        in.orientation = StatusBarOrientation::LandscapeRight;
        break;
    default:
        in.orientation = StatusBarOrientation::Portrait;
        break;
    }
    in.notch = isNotchScreen();
    in.navBarHideen = navBarHideen;
    auto container = RootContainer::shared();
    in.currentSBarHidden = container && container->statusBarHiddenNow();
    in.statusBarHeight = statusBarHeight;
    in.navBarHeight = navBarHeight;
    const BarLayout bar = barLayoutForOrientation(in);
    // The layout rule can ask to leave the screen as it is. The two bar heights above are already
    // updated then, but insets, bottom space and frames stay unchanged.
    if (bar.skipRest) return;
    // A part the rule leaves unset keeps its present value. One inset serves both buttons, which
    // keeps them at equal distances from the edges.
    if (bar.leftBtnTop) leftBtnTop = *bar.leftBtnTop;
    if (bar.buttonInset) leftBtnL = rightBtnR = *bar.buttonInset;
    // H is the bar's height here, not the view's as in applyLayout.
    const double H = bar.navHight.value_or(navHight);

    BottomInputs bottom;
    bottom.isBottomMenu = settingOn("is_bottom_menu");
    bottom.bottomMenuHeight = settingInt("bottom_menu_height");
    bottom.isCopyrightBtn = settingOn("is_copyrightBtn");
    // Takes the field and not the setting, unlike reserveBottomSpace, so an alpha changed since
    // set-up still holds after the rotation.
    bottom.tabbarAlpha = tabbarAlpha;
    bottom.notchInset = in.notch && iphonexBottom;
    // Judged by the new orientation, because the view's bounds need not have turned yet.
    bottom.tall = !ui::isLandscape(o);
    // Whether the tab bar shows now decides the space kept under the page.
    if (auto tabs = tabBarHost()) {
        auto bar = tabs->tabBarView();
        bottom.tabBarViewHidden = !bar || bar->isHidden();
    } else {
        // No tab bar counts as a hidden one, just like a tab bar without a drawn view.
        bottom.tabBarViewHidden = true;
    }
    const BottomHeights heights = bottomHeightsAfterRotation(bottom);
    tabBarNotHiddenHeight = heights.tabBarNotHiddenHeight;
    tabBarHiddenHeight = heights.tabBarHiddenHeight;
    webViewBottom = heights.webViewBottom;

    // The alpha is the web view's current one, not the setting's. Below 1 the offset cancels the
    // bar: with H 64 the page starts at 64 - 64 = 0. Offset and navHight must come from the same
    // H, or a gap or an overlap would appear.
    webViewTop = m_myWebView->bridgeFields().navAlpha < 1 ? -H : 0;
    navHight = H;
    applyLayout();
}

void ViewController::statusBarHidden(bool barHidden) {
    isStatusBarHidden = barHidden;
    const ui::Rect bounds = view()->bounds();
    // A view wider than it is high counts as landscape. The last argument is true while a
    // navigation bar is in use, the reverse of navBarHideen.
    const BarLayout bar =
        barLayoutForStatusBar(bounds.width() > bounds.height(), barHidden, isNotchScreen(), !navBarHideen);
    if (bar.leftBtnTop) leftBtnTop = *bar.leftBtnTop;
    if (bar.navHight) navHight = *bar.navHight;
    applyLayout();
}

void ViewController::keyboardWillShow() {
    keyboardShow = true;
    // Remembers where the page stood before the keyboard came. keyboardWillHide goes back to this
    // point, which also undoes any scrolling done while the keyboard was up.
    keyBoardPoint = m_myWebView->myWebView()->contentOffset();
}

void ViewController::keyboardWillHide() {
    keyboardShow = false;
    m_myWebView->myWebView()->setContentOffset(keyBoardPoint);
}

std::shared_ptr<ui::Image> ViewController::imageByApplyingAlpha(double alpha,
                                                                const std::shared_ptr<ui::Image>& image) {
    // The namespace has to be written out: the bare name would find this method itself and call it
    // without end.
    return portico::imageByApplyingAlpha(alpha, image);
}

void ViewController::saveCookies() {
    // The engine keeps its cookies in its own persistent store (0600 files in the app home); nothing
    // is archived here. An archive written by an older version is dropped.
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Looks before removing, so a start without an old archive does not touch the defaults.
    if (!defaults.objectForKey(kLegacyCookieKey).is_null()) defaults.removeObjectForKey(kLegacyCookieKey);
}

void ViewController::loadSavedCookies() {
    // Nothing is restored: the engine's store already holds the live, unexpired cookies, and a
    // session that ended with a sign-out must not come back with a new screen.
    saveCookies();
}

std::string ViewController::encodeStartUrl(const std::string& url) {
    // Printable ASCII stays ("%" too, so escapes stay as they are) except what no part of a URL holds
    // as it is: blank, '"', "<", ">", "\", "^", "`", "{", "|", "}".
    static constexpr std::string_view kKept =
        "!#$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz~";
    // The host is treated first, since percentEncode would otherwise escape its non-ASCII
    // characters like those of a path. Keeping "%" avoids double escapes: "/a b?q=50%25" becomes
    // "/a%20b?q=50%25", not "/a%20b?q=50%2525".
    return fnd::percentEncode(fnd::encodeUrlHost(url), kKept);
}

std::optional<std::string> ViewController::localHtmlPathFor(const std::string& url) {
    // No result means that the screen loads the address itself: for an empty address, without a
    // resource map, or when the map offers no replacement for the whole page.
    if (url.empty()) return std::nullopt;
    const auto& bundle = fnd::Bundle::main();
    const auto map = LocalResourceMap::read(bundle);
    if (!map) return std::nullopt;
    return replacementFileForUrl(*map, url, *CustomerSitePolicy::current(), bundle,
                                 ReplacementMatch::WholePage);
}

} // namespace portico
