// The secondary web page ("qrcode"): a second, simpler web page screen for addresses that open apart
// from the main page (launch-advertisement and red-packet links, privacy clauses, push
// notifications, links through the application's own scheme, side-menu entries). One web page
// container under its own bar (title, left button, a line under the bar); the left button and a
// rightward swipe go back through the page's history before they close the page; pages may hide and
// show the bar, and the bar can hide while the page scrolls.
//
// It hosts the whole script bridge, so the bridge's origin rule is what keeps it safe: a page of
// another site loads here but gets no command run. Only http and https addresses are loaded.
//
// Open it with pushFrom() or presentFrom() (or makeFromSettings() and show it yourself).
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "web/CustomNavBar.h"
#include "web/PWKJSDelegate.h"
#include "web/PWKWebView.h"
#include "web/PWKWebViewDelegate.h"
#include "web/SecondaryPage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {

class QRCodeResultController : public ui::ViewController, public PWKWebViewDelegate, public PWKJSDelegate {
public:
    // --- Openers ---
    // A page for the address with what every opener hands over (SecondaryPage::requestWithSettings).
    static std::shared_ptr<QRCodeResultController> makeFromSettings(const std::string& url,
                                                                    const std::string& title = {});
    static std::shared_ptr<QRCodeResultController> makeFromRequest(const SecondaryPageRequest& request);
    // Makes this page the secondary page that the shell, the launch flow and the application open.
    static void plugIn();
    // Pushes a new page, animated, onto the navigation controller of `from`; nullptr (nothing opens)
    // when `from` has none.
    static std::shared_ptr<QRCodeResultController>
    pushFrom(const ui::ViewControllerPtr& from, const std::string& url, const std::string& title = {});
    // Presents a new page full screen, animated, from `presenter` (the key window's root view
    // controller when null); closeStyle: the privacy clauses' look. nullptr when there is no screen
    // to present from.
    static std::shared_ptr<QRCodeResultController> presentFrom(const ui::ViewControllerPtr& presenter,
                                                               const std::string& url,
                                                               const std::string& title = {},
                                                               bool closeStyle = false);

    QRCodeResultController();
    ~QRCodeResultController() override;
    std::string typeName() const override { return "QRCodeResultController"; }

    // --- Properties set by the opener ---
    std::string beginUrl;
    std::string openUrl; // loaded when beginUrl is empty
    ui::Color titleColor = ui::Color::black();
    std::optional<ui::Color> navBgColor; // kept; the bar's colour comes from the settings
    bool showNavView = false;            // the close style (privacy clauses)
    bool hiddenLeftBtn = false;          // kept, not used

    // --- Scene ---
    std::shared_ptr<CustomNavBar> navView() const { return m_navView; }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ui::Button> leftButton() const { return m_leftButton; }
    std::shared_ptr<ui::View> navBarLineView() const { return m_navBarLineView; }
    const std::shared_ptr<PWKWebView>& myWebView() const { return m_myWebView; }

    // The scene's constraints (points).
    double navHight = 64;
    double navBtnTop = 20;
    double leftBtnL = 0;
    double webViewTop = 0;
    double webViewBottom = 0;

    // The bar's geometry by situation (the notch test is the screen-mode test).
    enum class Situation { ViewLoad, Portrait, Landscape };
    struct BarGeometry {
        double navHight = 64; // also `navBarHeight`
        double navBtnTop = 20;
        std::optional<double> leftBtnL;      // unset: unchanged
        std::optional<double> webViewBottom; // unset: unchanged
        bool operator==(const BarGeometry&) const = default;
    };
    static BarGeometry barGeometry(Situation situation, bool notch);

    // --- Life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // --- Actions ---
    void setswipe();
    void handleSwipeFrom();
    // The left button: back in the page's history, else close.
    void back();
    // Closes: dismisses when not pushed (or the first of its stack), pops when on top.
    void did();
    void reloadHomePage();
    void statusBarOrientationChange();
    bool navBarHidden() const { return m_navBarHidden; }
    bool scorllHiddenNavbar() const { return m_scorllHiddenNavbar; }
    double navBarHeight() const { return m_navBarHeight; }

    // --- PWKWebViewDelegate ---
    void webViewLoading(PWKWebView&) override;
    void webViewTitleDidChange(PWKWebView&) override;
    void webViewDidFinishLoad(PWKWebView&) override;
    void webViewDidScroll(PWKWebView& container) override;
    void webViewDidEndDragging(PWKWebView& container, bool willDecelerate) override;
    void webViewDidEndDecelerating(PWKWebView& container) override;

    // --- PWKJSDelegate ---
    bool jsHiddenNavBar(bool hide) override;
    bool jsHiddenNavBarNonParametric() override;
    // Sets the bar's background colour (not the protocol's colour change; nothing sends it).
    void jsChangeNabbarColor(const ui::Color& color);
    using PWKJSDelegate::jsChangeNabbarColor;

private:
    void applyLayout();
    void applyGeometry(const BarGeometry& geometry);
    void applyWebViewTop();
    void showTitleOfPage();
    void snapBar(PWKWebView& container);
    static bool pageTallEnough(const webview::WebView& web);
    static void loadAddress(webview::WebView& web, const std::string& url);

    std::shared_ptr<CustomNavBar> m_navView;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Button> m_leftButton;
    std::shared_ptr<ui::View> m_navBarLineView;
    std::shared_ptr<ui::View> m_barImage;
    std::shared_ptr<PWKWebView> m_myWebView;
    fnd::NotificationCenter::Observer m_orientationObserver;
    bool m_scorllHiddenNavbar = false;
    bool m_navBarHidden = false;
    double m_navBarHeight = 64;
};

} // namespace portico
