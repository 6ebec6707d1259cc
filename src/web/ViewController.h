// The web page screen ("myView"): one web page container inside a native frame: a navigation bar
// with a title and two buttons, a line under the bar, a strip under the web content (copyright button,
// the bottom inset of notch screens) and a hidden web view with the load-failure page. The creator
// sets `beginUrl` (and `loadUrl`, `titleColor`, `navBgColor`) before the view loads.
//
// Cookies live in the web engine's own persistent store (files with mode 0600 in the app home); the
// screen neither archives them in the user defaults nor restores them, so expired cookies stay gone
// and a screen made after sign-out finds no old session.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/webview/WebView.h"
#include "web/CustomNavBar.h"
#include "web/FunctionCodes.h"
#include "web/PWKJSDelegate.h"
#include "web/PWKWebView.h"
#include "web/PWKWebViewDelegate.h"
#include "web/ScreenServices.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace portico::ui {
class ProgressHUD;
class TableView;
} // namespace portico::ui

namespace portico {

class NavBarList;
class CustomTabBar;

class ViewController : public ui::ViewController, public PWKWebViewDelegate, public PWKJSDelegate {
public:
    // The screen as the scene "myView" makes it; set the properties, then show it.
    static std::shared_ptr<ViewController> create();
    // A screen for an address with the bar colours of the settings: `titleColor` from
    // "NavBarTitleColor" (clear when empty) and, when "navBackgroundType" is "0", `navBgColor` from
    // "NavBarBgColor" at the alpha "NavBarAlpha" (clear when empty).
    static std::shared_ptr<ViewController> makeFromSettings(const std::string& url);
    ViewController();
    ~ViewController() override;
    std::string typeName() const override { return "ViewController"; }

    // --- Properties set by the creator ---
    std::string beginUrl;
    bool loadUrl = false;
    ui::Color titleColor = ui::Color::black();
    std::optional<ui::Color> navBgColor;

    // --- Properties of the screen ---
    std::optional<ui::Color> navForeverColor;
    bool changeNavColor = false;
    bool navBarHideen = false;
    bool changeOri = false;
    std::string jsTitle;
    bool isReachable = false;
    ui::Point keyBoardPoint;
    const std::string& leftBtnStrFunction() const { return m_leftBtnStrFunction; }
    const std::string& rightBtnStrFunction() const { return m_rightBtnStrFunction; }
    void setLeftBtnStrFunction(const std::string& code);
    void setRightBtnStrFunction(const std::string& code);

    // --- Scene ---
    std::shared_ptr<CustomNavBar> navView() const { return m_navView.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<ui::Button> leftButton() const { return m_leftButton.lock(); }
    std::shared_ptr<ui::Button> rightBtn() const { return m_rightBtn.lock(); }
    std::shared_ptr<ui::View> navBarLineView() const { return m_navBarLineView.lock(); }
    const std::shared_ptr<PWKWebView>& myWebView() const { return m_myWebView; }
    const std::shared_ptr<webview::WebView>& errorWebView() const { return m_errorWebView; }
    const ui::ViewPtr& bottomView() const { return m_bottomView; }
    const ui::ViewPtr& showMenuView() const { return m_showMenuView; }
    const std::shared_ptr<ui::Button>& copyrightBtn() const { return m_copyrightBtn; }

    // The scene's constraints (points).
    double navHight = 64;
    double webViewTop = 0;
    double webViewBottom = 0;
    double leftBtnL = 0;
    double rightBtnR = 0;
    double leftBtnTop = 20;

    // --- Fields ---
    int statusBarHeight = 20;
    double navBarHeight = 64;
    int tabBarNotHiddenHeight = 0;
    int tabBarHiddenHeight = 0;
    double tabbarAlpha = 0;
    bool iphonexBottom = false;
    bool scorllHiddenNavbar = false;
    bool scorllHiddenTabbar = false;
    bool isLocalHTML = false;
    std::string urlStr; // `_urlStr`: copy of beginUrl taken at load
    std::string leftBtnStr;
    bool isObserver = false;
    int firstLoadState = 0;
    int reloadTimes = 0;
    std::string currentIndex;
    bool isStatusBarHidden = false;
    bool keyboardShow = false;

    // --- Life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool isTabItemVC() const;

    // --- Bar buttons ---
    void showLetfView();
    void showMenu();
    bool changeLaftBtn = false;  // the left button was changed for the current page only
    bool changeRightBtn = false; // the same for the right button

    // --- Load-failure page ---
    static std::optional<std::string> readLoadFail();
    void errorPageMessage(const webview::ScriptMessage& message);
    void localReload();

    // --- Network ---
    void network();
    void reloadSelf();
    void reachabilityChanged(net::NetworkStatus status);
    bool isCurrentTab() const;
    // Function code "999": start acting on reachability changes.
    void startObservingReachability();
    // Starts the screen's reachability watcher (once): each change is posted as
    // "kNetworkReachabilityChangedNotification" with the status as its object.
    void startReachabilityWatcher();

    // --- Layout ---
    void statusBarOrientationChange();
    void statusBarHidden(bool barHidden);
    void keyboardWillShow();
    void keyboardWillHide();
    static std::shared_ptr<ui::Image> imageByApplyingAlpha(double alpha,
                                                           const std::shared_ptr<ui::Image>& image);

    // --- Cookies ---
    void saveCookies();
    void loadSavedCookies();
    static constexpr const char* kLegacyCookieKey = "org.varlin.cookiesave";

    // --- Start address ---
    // The IDNA URL encoder: host in punycode; user, password, path, query and fragment escaped where
    // the URL character sets do not allow, an existing "%" kept.
    static std::string encodeStartUrl(const std::string& url);
    // The bundle page that stands in for an address, when there is one.
    static std::optional<std::string> localHtmlPathFor(const std::string& url);

    // --- PWKWebViewDelegate: the page events this screen follows ---
    std::optional<bool> webViewShouldStartLoadWithRequest(PWKWebView&, const webview::URLRequest&) override {
        return true;
    }
    void webViewWillBeginDragging(PWKWebView&) override;
    void webViewDidScroll(PWKWebView& container) override;
    void webViewDidEndDragging(PWKWebView& container, bool willDecelerate) override;
    void webViewDidEndDecelerating(PWKWebView& container) override;
    void webViewDidStartLoad(PWKWebView&) override;
    void webViewLoading(PWKWebView&) override;
    void webViewTitleDidChange(PWKWebView&) override;
    void webViewDidFinishLoad(PWKWebView&) override;
    void webViewDidFailLoad(PWKWebView&, const fnd::Error& error) override;
    std::optional<std::string> webViewTitle() override;
    void setVCTitle(const std::optional<std::string>& title) override;
    bool dragScrol = false;      // the user drags the page
    bool scrolHiddenNav = false; // scrolling hid the bar; the next progress report shows it again
    bool scrolHiddenTab = false;
    // The full bar height h of the scroll and bar rules.
    double fullBarHeight() const;
    // The title rule: a per-page title, the screen's own title on the start page, else the page's.
    void applyTitleRule(bool whileLoading);
    // Whether any connection to the internet exists.
    static bool isHaveNet();
    // What a failed load does to the first-launch retry ladder.
    enum class FailureStep { RetryStartPage, AskToReload, Nothing, ShowFailurePage };
    static FailureStep failureStep(bool firstLaunch, bool haveNet, int& firstLoadState, int& reloadTimes);
    // Loads the failure page at the first failure, and writes the last failure's texts into it once
    // it has loaded.
    void loadFailurePage();
    void fillFailurePage();
    // The failure page's headline for an error.
    static std::string failureHeadline(const fnd::Error& error);

    // --- Function codes and screen actions ---
    // Performs a code of the navigation bar, the drop-down rows and the floating menu.
    void navBarFuntion(const std::string& code);
    // Performs the action of a code, whichever entry point read it.
    void performFunction(FunctionAction action);
    void leftCopyBtnAction();
    void rightCopyBtnAction();
    void tabBarClick(const fnd::Notification& note);
    void tabBarFunctionClick(const fnd::Notification& note);
    void functionPWKWebview(const fnd::Notification& note);
    void suspersionBtnClick(const fnd::Notification& note);
    void QRCodeResult(const fnd::Notification& note);
    void QRCodeResult12(const fnd::Notification& note);
    // The scanned address of a scanner's result for this screen (its title set on the way); none when
    // the result is another tab's, or is not a web address (then shown as text).
    std::optional<std::string> qrResultAddress(const fnd::Notification& note);
    void share();
    // Builds the share record from the shown page and hands it to the block.
    void getshareMsg(std::function<void(const ShareMsg&)> block);
    void openURLWithBrowser();
    void gotoBarCode();
    void gotoAbout();
    void cleanCache();
    void closeApplication();
    void showSideMenu();
    // Code "13": opens the current red-packet offer, when there is one, and reports the tap.
    void redPacket();
    void goToQRVCWithURL(const std::string& url);
    void pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title);
    void reloadHomePage();
    void cleanTrash();
    // The tab test: the screen belongs to that tab (always, outside a tab bar).
    bool belongsToTab(std::int64_t index) const;
    std::string SuspersionShowIndex; // the tab of the last "TabBarClick"; "" reads as 0
    std::string hongbaoURL;
    std::string hongbaoTitle;
    std::string redpacketID;
    // The red-packet offer of "setCopyrightBtn"; the copyright button's tap; the report of a tap,
    // whose answer brings the next offer.
    void setCopyrightBtn(const fnd::Notification& note);
    void jumpToQELM();
    void getHongBao();
    const std::shared_ptr<ui::ProgressHUD>& cleanHud() const { return m_cleanHud; }

    // --- Navigation-bar drop-down lists ---
    void showLeftNavBarTable();
    void showRightNavBarTable();
    void hiddenNavFunctionList();
    const std::shared_ptr<ui::TableView>& leftNavBarTable() const { return m_leftNavBarTable; }
    const std::shared_ptr<ui::TableView>& rightNavBarTable() const { return m_rightNavBarTable; }
    const ui::ViewPtr& navBarFunCBGView() const { return m_navBarFunCBGView; }
    // Runs a row of a list: its script for code 11, else its code.
    void runNavBarItem(const fnd::Value& item);

    // --- Page-driven bar control (PWKJSDelegate) ---
    bool jsHiddenNavBar(bool hide) override;
    bool jsHiddenNavBarNonParametric() override;
    bool jsHiddenTabbar(bool hide) override;
    bool jsHiddenTabbarNonParametric() override;
    bool jsShowLeftView(bool show) override;
    bool jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
    bool jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) override;
    bool jsChangeNabbarColor(const ui::Color& color, bool forever) override;
    bool jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                const std::string& defaultColor, const std::string& selectedColor,
                                std::int64_t num, const std::string& imageDefault,
                                const std::string& imageSelect, const std::string& url,
                                const std::string& function, const std::string& refreshMode,
                                const std::string& navTitle, std::int64_t selectId,
                                const std::string& style) override;
    bool jscontrolTabbarForeverHidden() override;
    bool jscontrolNavbarForeverHidden() override;
    bool jsChangeNavbarAlpha(const ui::Color& color, double alpha) override;
    bool jsChangeTabbarAlpha(double alpha) override;
    bool jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) override;
    bool jsChangeBeforeLineNavcolor(const std::string& color, double alpha) override;
    bool jsSlideHideTab(bool on) override;
    bool jsSlideHideNav(bool on) override;
    // The tab bar's alpha changed ("tabbarcolor").
    void changeTabbarBgColor(const fnd::Notification& note);
    bool alphaHiddenTabbar = false;
    // The image of a button code, "<code>navBtn.png" of the bundle; none for a code that could leave
    // the bundle folder.
    static std::shared_ptr<ui::Image> navButtonImage(const std::string& code);

private:
    class ErrorPagePanels;

    // The steps of viewDidLoad, in their order.
    void cleanCachesForANewVersion();
    void readStartState();
    void measureStatusBar();
    void setUpNavigationBar(double alpha);
    void setUpStatusStrip(double alpha);
    void reserveBottomSpace();
    void addLoadFailurePage();
    void loadStartPage();

    void applyLayout();
    void addObserver();
    std::shared_ptr<ViewController> self();
    std::shared_ptr<CustomTabBar> tabBarHost() const;
    std::optional<std::int64_t> tabIndex() const;
    void loadHome(webview::WebView& web);
    void setNavButton(bool left, const std::string& code, const std::string& imageUrl);
    void restoreButtonsFromSettings(bool both);
    void restoreBarLook();
    void showFailurePage(const fnd::Error& error);
    void snapBars(PWKWebView& container);
    void showNavBarTable(bool left);
    void presentFullScreen(const std::shared_ptr<ui::ViewController>& controller);
    void alert(const std::string& title, const std::string& message);

    std::string m_leftBtnStrFunction;
    std::string m_rightBtnStrFunction;
    std::weak_ptr<CustomNavBar> m_navView;
    std::weak_ptr<ui::Label> m_titleLabel;
    std::weak_ptr<ui::Button> m_leftButton;
    std::weak_ptr<ui::Button> m_rightBtn;
    std::weak_ptr<ui::View> m_navBarLineView;
    std::shared_ptr<PWKWebView> m_myWebView;
    std::shared_ptr<webview::WebView> m_errorWebView;
    ui::ViewPtr m_bottomView;
    ui::ViewPtr m_showMenuView;
    std::shared_ptr<ui::Button> m_copyrightBtn;
    std::string m_localHtmlPath;
    std::vector<fnd::NotificationCenter::Observer> m_observers;
    std::optional<net::Reachability::ObserverId> m_reachabilityObserver;
    std::shared_ptr<ErrorPagePanels> m_errorPagePanels;
    std::optional<std::pair<std::string, std::string>> m_failureTexts; // the failure page's title and code
    std::string m_startedUrl; // the address of the last load that started
    std::string m_failedUrl;  // the address of the load the failure page shows
    bool m_failurePageRequested = false;
    // The screen asked for its start page itself as its view loaded: the tab's first tap, which
    // follows at once, need not ask again.
    bool m_startPageAsked = false;
    std::shared_ptr<ui::ProgressHUD> m_cleanHud;
    std::shared_ptr<ui::TableView> m_leftNavBarTable;
    std::shared_ptr<ui::TableView> m_rightNavBarTable;
    fnd::Value m_leftNavBarFunArray;
    fnd::Value m_rightNavBarFunArray;
    std::shared_ptr<NavBarList> m_leftNavBarList;
    std::shared_ptr<NavBarList> m_rightNavBarList;
    ui::ViewPtr m_navBarFunCBGView;
    std::shared_ptr<ui::Image> m_barBackgroundImage;
    std::shared_ptr<ui::View> m_barBackground;
};

} // namespace portico
