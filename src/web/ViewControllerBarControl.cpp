// The bars as pages (through the bridge), per-page settings and the screen's own scroll handling
// ask for them: the navigation bar and the tab bar shown or hidden, the side menu, the bar buttons'
// codes and images, the bar's colour, alpha, line and title, tab buttons rewritten, hiding while the
// page scrolls. A change holds for the current page only unless it is lasting (forever).
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/RootContainer.h"
#include "web/ViewController.h"
#include "web/ViewControllerLayout.h"

namespace portico {

namespace {

// Both limits go into every request for a button image that a page names. The size limit is 2 *
// 1024 * 1024 = 2,097,152 bytes.
constexpr double kButtonImageTimeout = 15;
constexpr std::size_t kButtonImageMaxBytes = 2 * 1024 * 1024;

// A colour text of a tab button: "#" read as "0x", base 16, opaque; "" the clear colour.
ui::Color tabButtonColor(std::string text) {
    // The search goes on two characters further, just behind the inserted "0x", so each "#" is
    // replaced once: "#ff8800" becomes "0xff8800". A text without "#" goes to the number reader as
    // it is.
    for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 2))
        text.replace(at, 1, "0x");
    return colorWithHexNumber(text, 1);
}

} // namespace

std::shared_ptr<ui::Image> ViewController::navButtonImage(const std::string& code) {
    // The name is made from what a page sent: it must stay a plain name inside the bundle.
    if (code.find('/') != std::string::npos || code.find('\\') != std::string::npos ||
        code.find("..") != std::string::npos || code.find('\0') != std::string::npos) {
        // A refused name gives no image, so setNavButton then calls setImage with null. The log
        // line leaves out the name itself, since it is text from a page.
        log::warn("screen", "a button image name from a page was refused");
        return nullptr;
    }
    // The code is the front part of the file name: code "12" asks the bundle for "12navBtn.png".
    return imageNamed(code + "navBtn.png");
}

// --- Navigation bar ---

bool ViewController::jsHiddenNavBar(bool hide) {
    // The wish is recorded first, then navBarLayoutForHide turns the present state into a target
    // layout, and the animation moves the screen there. The inputs are gathered before any layout
    // field changes, because navHight must still be the height the bar has now.
    navBarHideen = hide;
    NavBarHideInputs in;
    in.hide = hide;
    in.landscape = ui::isLandscape(ui::Application::sharedApplication().statusBarOrientation());
    in.notch = isNotchScreen();
    in.systemStatusBarHidden = ui::Application::sharedApplication().isStatusBarHidden();
    in.isStatusBarHidden = isStatusBarHidden;
    in.navBarHeight = navBarHeight;
    in.navHight = navHight;
    auto line = navBarLineView();
    // The bar's own lasting alpha tells whether the page runs under it; the line's colour carries
    // that alpha too, but only when the settings give the line a colour.
    in.barAlpha = m_myWebView ? m_myWebView->bridgeFields().navAlpha : 1;
    // leftBtnTop and webViewTop are optional in the result. When one is absent, the screen's own
    // value stays as it was, so it must not be reset here.
    const NavBarHideLayout layout = navBarLayoutForHide(in);
    if (line) line->setHidden(hide);
    if (layout.leftBtnTop) leftBtnTop = *layout.leftBtnTop;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    ui::animate(layout.duration, [&] {
        // The fields are only numbers until applyLayout puts them on the views. Both the change
        // and the applyLayout call stay inside the animated block so that the move is animated.
        navHight = layout.navHight;
        if (layout.webViewTop) webViewTop = *layout.webViewTop;
        applyLayout();
    });
    return true;
}

bool ViewController::jsHiddenNavBarNonParametric() {
    // The toggle reads the present height instead of navBarHideen. With a navBarHeight of 64 the
    // limit is 20: a bar at 64 is above it and gets hidden, a bar already at 20 is not and gets
    // shown.
    return jsHiddenNavBar(navHight > navBarHeight - 44);
}

bool ViewController::jscontrolNavbarForeverHidden() {
    return jsHiddenNavBar(true);
}

void ViewController::setNavButton(bool left, const std::string& code, const std::string& imageUrl) {
    // The code is stored before the button is looked up, so the screen knows it even when the
    // button no longer exists. leftCopyBtnAction and rightCopyBtnAction read the stored code at
    // the tap.
    left ? setLeftBtnStrFunction(code) : setRightBtnStrFunction(code);
    auto button = left ? leftButton() : rightBtn();
    if (!button) return;
    // An empty code and "-1" both mean that there is no button on this side, so no image is looked
    // for.
    if (code.empty() || code == "-1") {
        button->setHidden(true);
        return;
    }
    // An earlier call may have hidden the button with an empty code or "-1", so a real code has to
    // show it again.
    button->setHidden(false);
    if (imageUrl.empty()) {
        button->setImage(navButtonImage(code));
        return;
    }
    // Images from pages come only over the web, small and in time; anything else falls back to the
    // bundle's image for the code.
    std::weak_ptr<ui::Button> weakButton = button;
    if (!fnd::isHttpUrl(imageUrl)) {
        button->setImage(navButtonImage(code));
        return;
    }
    net::HttpRequest request;
    request.url = imageUrl;
    request.timeout = kButtonImageTimeout;
    request.maxBodyBytes = kButtonImageMaxBytes;
    // The answer comes later, when the screen may be gone. The callback therefore holds the button
    // weakly and does nothing once it has been released.
    net::HttpClient::shared().send(request,
                                   [weakButton, code](std::shared_ptr<const net::HttpOperation> operation) {
                                       auto button = weakButton.lock();
                                       if (!button) return;
                                       std::shared_ptr<ui::Image> image;
                                       if (operation && !operation->error && operation->response.isSuccess())
                                           image = ui::Image::fromData(operation->response.body);
                                       // A failed request, an answer without success and data that
                                       // gives no image all end here with the bundle's image for
                                       // the code, just as an address that is not http or https
                                       // does above.
                                       button->setImage(image ? image : navButtonImage(code));
                                   });
}

bool ViewController::jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                         bool forever) {
    // The flag is the opposite of forever: a lasting change clears it, so an earlier change for
    // one page no longer counts as such.
    changeLaftBtn = !forever;
    setNavButton(true, fun, btnImageUrl);
    return true;
}

bool ViewController::jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                          bool forever) {
    changeRightBtn = !forever;
    setNavButton(false, fun, btnImageUrl);
    return true;
}

bool ViewController::jsChangeNabbarColor(const ui::Color& color, bool forever) {
    // With background type "1" the bar can have a background view of its own. It is hidden so that
    // the plain colour set below is what the bar shows.
    if (settingText("navBackgroundType") == "1" && m_barBackground) m_barBackground->setHidden(true);
    changeNavColor = !forever;
    // Only a lasting colour is remembered. A colour for the current page leaves navForeverColor
    // alone and raises changeNavColor, which keeps the two kinds apart.
    if (forever) navForeverColor = color;
    if (auto bar = navView()) bar->setBackgroundColor(color);
    return true;
}

bool ViewController::jsChangeNavbarAlpha(const ui::Color& color, double alpha) {
    if (settingText("navBackgroundType") == "1" && m_barBackground) m_barBackground->setHidden(true);
    // The colour is used as it was passed. The alpha is not mixed into it here; it decides only
    // about the line and the top of the page.
    if (auto bar = navView()) bar->setBackgroundColor(color);
    if (auto line = navBarLineView()) line->setHidden(alpha < 1);
    if (alpha == 1) {
        // The time follows the bar's present height. With navBarHeight 64, a full bar of 64 gives
        // (64 - 64 + 44) / 44 * 0.5 = 0.5, and a bar at 20 gives 0. The max keeps a still lower
        // bar from giving a negative duration.
        const double duration = std::max(0.0, (navHight - navBarHeight + 44) / 44 * 0.5);
        ui::animate(duration, [&] {
            webViewTop = 0;
            applyLayout();
        });
    } else {
        // This is the reverse of the opaque case: a full bar gives 0 and a bar at 20 gives (64 -
        // 20) / 44 * 0.5 = 0.5.
        const double duration = std::max(0.0, (navBarHeight - navHight) / 44 * 0.5);
        ui::animate(duration, [&] {
            // Under a see-through bar the page moves up by the status bar's height, for example to
            // -20, except on a notch screen, where it stays at 0.
            webViewTop = isNotchScreen() ? 0 : -static_cast<double>(statusBarHeight);
            applyLayout();
        });
    }
    return true;
}

bool ViewController::jsChangeBeforeLineNavcolor(const std::string& color, double alpha) {
    auto line = navBarLineView();
    if (!line) return true;
    // Below full alpha the line is hidden and its colour is left alone, so the colour text is not
    // even read.
    if (alpha < 1) {
        line->setHidden(true);
        return true;
    }
    line->setHidden(false);
    // A text that cannot be read as a colour leaves the line visible in the colour it had.
    if (auto c = colorWithHexString(color, 1)) line->setBackgroundColor(*c);
    return true;
}

bool ViewController::jsChangeNavbarString(const std::string& text, const std::optional<ui::Color>& color) {
    auto label = titleLabel();
    if (label) label->setText(text);
    if (!color) return true;
    if (settingText("navBackgroundType") == "1" && m_barBackground) m_barBackground->setHidden(true);
    // The field is updated along with the label, so that later code reading titleColor finds the
    // colour on show. Without a colour the call changes the text alone.
    titleColor = *color;
    if (label) label->setTextColor(*color);
    return true;
}

bool ViewController::jsSlideHideNav(bool on) {
    // Only the switch is set; a bar that is hidden at this moment is not brought back by turning
    // it off.
    scorllHiddenNavbar = on;
    return true;
}

bool ViewController::jsSlideHideTab(bool on) {
    scorllHiddenTabbar = on;
    return true;
}

bool ViewController::jsShowLeftView(bool show) {
    auto root = RootContainer::shared();
    if (!root) return true;
    show ? root->showLeftViewController() : root->closeSideBar();
    return true;
}

// --- Tab bar ---

bool ViewController::jsHiddenTabbar(bool hide) {
    auto tabs = tabBarHost();
    if (!tabs) return true;
    // The page's bottom moves only when the setting "TabbarAlpha" is 1. alphaHiddenTabbar, set by
    // jsChangeTabbarAlpha, outweighs a request to show the bar: with hide false and the flag true,
    // the bottom is still tabBarHiddenHeight.
    if (settingFloat("TabbarAlpha") == 1)
        webViewBottom = hide || alphaHiddenTabbar ? tabBarHiddenHeight : tabBarNotHiddenHeight;
    tabs->tabBarHidden(hide);
    applyLayout();
    return true;
}

bool ViewController::jsHiddenTabbarNonParametric() {
    auto tabs = tabBarHost();
    if (!tabs) return true;
    auto bar = tabs->tabBarView();
    // A visible bar is hidden and a hidden one shown. When the host has no bar view, it counts as
    // visible, so the call asks for hiding.
    return jsHiddenTabbar(!(bar && bar->isHidden()));
}

bool ViewController::jscontrolTabbarForeverHidden() {
    if (tabBarHost()) jsHiddenTabbar(true);
    return true;
}

bool ViewController::jsChangeTabbarAlpha(double alpha) {
    tabbarAlpha = alpha;
    // Every alpha other than 1, even 0.9, lays the page out as if the bar were hidden, so that it
    // reaches under the bar. The flag keeps a later jsHiddenTabbar(false) from undoing this.
    webViewBottom = alpha == 1 ? tabBarNotHiddenHeight : tabBarHiddenHeight;
    alphaHiddenTabbar = alpha != 1;
    applyLayout();
    return true;
}

void ViewController::changeTabbarBgColor(const fnd::Notification& note) {
    auto tabs = tabBarHost();
    const double lasting = tabs ? tabs->tabAlpha() : 0;
    // The host's lasting alpha wins over the one in the notification. A 0, which also stands for a
    // screen without a host, means there is none.
    jsChangeTabbarAlpha(lasting != 0 ? lasting : fnd::floatValue(note.userInfo.value("alpha", fnd::Value())));
}

bool ViewController::jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                            const std::string& defaultColor, const std::string& selectedColor,
                                            std::int64_t num, const std::string& imageDefault,
                                            const std::string& imageSelect, const std::string& url,
                                            const std::string& function, const std::string& refreshMode,
                                            const std::string& navTitle, std::int64_t selectId,
                                            const std::string& style) {
    auto tabs = tabBarController();
    auto host = tabBarHost();
    // Nothing at all is changed unless num names an existing tab: with four tabs, 0 to 3 are
    // accepted.
    if (!tabs || !host || num < 0 || static_cast<std::size_t>(num) >= host->tabCount()) return true;
    const auto index = static_cast<std::size_t>(num);
    // Only the fields the page gave a value for are set in this record, which goes to the host in
    // one piece below.
    CustomTabBar::ButtonChange change;
    // 2-3.
    if (style == "2")
        change.title = "";
    else if (!title.empty())
        change.title = title;
    // 4-5.
    if (!font.empty()) change.fontSize = fnd::floatValue(fnd::Value(font));
    // Empty texts are left out here because tabButtonColor would turn them into the clear colour
    // and make the title invisible.
    if (!defaultColor.empty()) change.titleColor = tabButtonColor(defaultColor);
    if (!selectedColor.empty()) change.selectedTitleColor = tabButtonColor(selectedColor);
    // 6.
    if (style == "3") {
        change.image = "";
        change.selectedImage = "";
    } else if (!imageDefault.empty() && !imageSelect.empty()) {
        // The two images go together: when the page gives only one of them, neither is set.
        change.image = imageDefault;
        change.selectedImage = imageSelect;
    }
    // 7-8. The tab's web page screen gets the new address; the function wins over "indexUrl".
    const auto& pages = tabs->viewControllers();
    // This stays null when the tab holds some other kind of screen. The button is then still
    // changed, but the address and the title have nowhere to go.
    std::shared_ptr<ViewController> screen;
    if (index < pages.size()) {
        auto page = pages[index];
        // The tab's first screen is wanted, not one pushed on top of it, so the front of the
        // navigation stack is taken.
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(page);
            navigation && !navigation->viewControllers().empty())
            page = navigation->viewControllers().front();
        screen = std::dynamic_pointer_cast<ViewController>(page);
    }
    // The address comes from a page: the tab's screen carries the bridge, so only the web goes there
    // (a file or data address is refused with a log line, and the rest of the change still applies).
    if (!url.empty() && !fnd::isHttpUrl(url)) {
        log::warn("screen", "a tab's page takes only an http or https address from a page");
    } else if (!url.empty()) {
        // The address is only stored. loadHome reads beginUrl when it next runs, unless the screen
        // shows a local page.
        if (screen) screen->beginUrl = url;
        change.function = "indexUrl";
    }
    if (!function.empty()) change.function = function;
    // The button and beginUrl are changed before the tab is selected or refreshed, so both steps
    // work with the new values. A selectId of 0 means no selection, so the first tab cannot be
    // chosen this way.
    host->changeTabButton(index, change);
    // 9-11.
    if (selectId != 0 && selectId > 0 && static_cast<std::size_t>(selectId) < host->tabCount())
        host->selectedIndex(selectId);
    // The refresh goes to the changed tab num, not to the tab picked by selectId.
    if (!refreshMode.empty()) host->jsChangeTabbarWithIndex(index, refreshMode);
    if (!navTitle.empty() && screen) screen->jsTitle = navTitle;
    return true;
}

} // namespace portico
