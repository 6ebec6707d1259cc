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
#include "web/PWKJSDelegate.h"
#include "web/PWKWebView.h"
#include "web/PWKWebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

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

    // --- PWKWebViewDelegate (the page events this screen follows) ---
    void webViewDidStartLoad(PWKWebView&) override;
    void webViewDidFinishLoad(PWKWebView&) override;
    void webViewDidFailLoad(PWKWebView&, const fnd::Error& error) override;
    std::optional<std::string> webViewTitle() override;
    void setVCTitle(const std::optional<std::string>& title) override;

private:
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
};

} // namespace portico
