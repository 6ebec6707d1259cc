/*
 * Carries a native page from load to its buttons and links. viewDidLoad subscribes to the tab
 * bar's function buttons, builds the header, lets the subclass load its content and then collapses
 * the header if its switch is off. Button taps become short text codes, read from the settings or
 * carried by a notification, and are looked up in one of two tables of member functions. A link is
 * tried as a tab, then as a native page, and last opens in a web page screen. What differs between
 * kinds hangs on m_kind, which also shapes the settings keys.
 */
#include "pages/NativePageFrame.h"

#include "core/AlertView.h"
#include "core/AutoScale.h"
#include "core/BrowserType.h"
#include "core/CacheCleaning.h"
#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "core/helpers/StringHelpers.h"
#include "pages/NativePageRoutes.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/RootContainer.h"
#include "web/ScreenServices.h"
#include "web/ViewController.h"
#include "web/ViewControllerLayout.h"

#include <algorithm>
#include <map>

namespace portico {

// The kind's numeric value is the row index, so the rows must keep the enum's order: Main 0, List
// 1, Member 2, Linkage 3. A new enumerator needs its row at the same position, or the index runs
// past the table.
const NativePageKind& NativePageKind::of(NativeKind kind) {
    static const NativePageKind kinds[] = {
        {"Main", "0xF5F5F5", "nativeMainMatchUrl", true, true, true},
        {"List", "0xF5F5F5", "nativeListApiUrl", true, true, true},
        {"Member", "FFFFFF", "nativeMemberApiUrl", true, true, true},
        {"Linkage", "FFFFFF", "nativeLinkageApiUrl", false, false, false},
    };
    return kinds[static_cast<int>(kind)];
}

double bottomAllowance(NativeKind kind, bool notched, bool tabRoot) {
    switch (kind) {
    case NativeKind::Main:
    case NativeKind::List:
        // The two parts add up: 49 for a tab root and 34 for a notched screen, so a notched tab
        // root gets 83.
        if (notched) return tabRoot ? 83 : 34;
        return tabRoot ? 49 : 0;
    case NativeKind::Member: // the same gap whether or not a tab bar shows
        return notched ? 83 : 49;
    case NativeKind::Linkage:
        // Both conditions must hold: a pushed Linkage page on a notched screen gets 0, where a
        // pushed Main page gets 34.
        return notched && tabRoot ? 34 : 0;
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return 0;
}

std::string NativePageFrame::kindKey(const std::string& suffix) const {
    return std::string("native") + kind().infix + suffix;
}

bool NativePageFrame::headerShown() const {
    // The switch has its own prefix and cannot go through kindKey, which would give
    // "nativeMainNav" instead of "isNativeMainNav".
    return settingOn(std::string("isNative") + kind().infix + "Nav");
}

double NativePageFrame::headerHeight() {
    return AutoScale::current().H(64) + (isNotchScreen() ? 24 : 0);
}

// Without a navigation controller the answer is false, so such a page is handled like a pushed
// one: its tab bar hides and its bottom allowance leaves out the tab root's share.
bool NativePageFrame::isTabItemVC() const {
    auto navigation = navigationController();
    return navigation && navigation->viewControllers().size() == 1;
}

void NativePageFrame::viewDidLoad() {
    NativePage::viewDidLoad();
    if (kind().hearsTabFunctions) {
        // The block holds the page weakly; a strong pointer would let the page's own subscription
        // keep it alive.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        m_tabFunctions = fnd::NotificationCenter::defaultCenter().addObserver(
            notification::kTabBarFunctionClick, [weak](const fnd::Notification& n) {
                if (auto page = std::static_pointer_cast<NativePageFrame>(weak.lock()))
                    page->tabBarFunctionClick(n.object);
            });
    }
    initHeadView();
    loadContent();
    // Has to come last: hiddenNav dereferences navView and moves m_content, so both must be in
    // place. Content placed after this step would keep its top at the full header height.
    if (!headerShown()) hiddenNav();
}

void NativePageFrame::viewWillAppear(bool animated) {
    NativePage::viewWillAppear(animated);
    // Set at each appearance and not once at load, so that coming back from a pushed page to the
    // root shows the bar again.
    if (auto bar = tabBarOf(*this)) bar->tabBarHidden(!isTabItemVC());
}

void NativePageFrame::initHeadView() {
    navView = NavView::create();
    // shared_from_this needs a page already owned by a shared_ptr, which holds by the time the
    // view loads. The header keeps its delegate weakly, so the page and the header it owns form no
    // cycle.
    navView->delegate = std::dynamic_pointer_cast<NavViewDelegate>(shared_from_this());
    navView->setTitle(settingText(kindKey("NavTitleName")));
    navView->setBackgroundColor(settingColor(kindKey("NavColor")));
    navView->setTitleColor(settingColor(kindKey("NavTitleColor")));
    // These replace the "back" picture that both buttons are created with; a null image leaves the
    // button without a picture.
    navView->setLeftBtnImage(imageNamed(settingText(kindKey("NavLeftImg"))));
    navView->setRightBtnImage(imageNamed(settingText(kindKey("NavRightImg"))));
    view()->addSubview(navView);
    ui::Constraints pins;
    pins.top = pins.left = pins.right = ui::Pin::fixed(0);
    // With the bottom left unpinned, the height alone decides the header's size, and hiddenNav can
    // collapse it by changing that one pin.
    pins.height = ui::Pin::fixed(headerHeight());
    navView->setConstraints(pins);
}

// Call it from loadContent. The top pin assumes a full header, which hiddenNav corrects
// afterwards, and the bottom pin is worked out once, from the page's place in the stack at this
// moment. m_content remembers only the latest content, the one hiddenNav moves.
void NativePageFrame::placeContent(const ui::ViewPtr& content) {
    m_content = content;
    view()->addSubview(content);
    ui::Constraints pins;
    pins.left = pins.right = ui::Pin::fixed(0);
    pins.top = ui::Pin::fixed(headerHeight());
    pins.bottom = ui::Pin::fixed(bottomAllowance(m_kind, isNotchScreen(), isTabItemVC()));
    content->setConstraints(pins);
}

void NativePageFrame::hiddenNav() {
    auto pins = navView->constraints();
    pins.height = ui::Pin::fixed(0);
    navView->setConstraints(pins);
    // For Linkage the content's top pin stays as it was. Content that was not given through
    // placeContent is unknown here and is not moved either.
    if (m_content && m_kind != NativeKind::Linkage) {
        auto contentPins = m_content->constraints();
        contentPins.top = ui::Pin::fixed(0);
        m_content->setConstraints(contentPins);
    }
    view()->setNeedsLayout();
}

// --- Data ---

void NativePageFrame::request(const std::optional<std::string>& address,
                              std::function<void(fnd::Value answer)> success, std::function<void()> failure) {
    m_requests.start(address, std::move(success), std::move(failure));
}

// Can be called whatever has been shown so far: a missing root container is skipped, and
// hiddenHUDImage does nothing unless an indicator is showing.
void NativePageFrame::endAfterFailure() {
    if (auto root = RootContainer::shared()) root->hiddenLunchImageWithResult([](bool) {});
    hiddenHUDImage();
}

// --- Function codes ---

namespace {
using Action = void (NativePageFrame::*)();
// The codes a header button serves; "6" (back) is the buttons' own.
const std::map<std::string, Action>& headerActions() {
    // Codes "3" and "8" of the tab bar's table are absent, so a header button set to one of them
    // does nothing. The actions named here must be public, because this function is not a member.
    // reload is virtual, so its pointer reaches the subclass's version.
    static const std::map<std::string, Action> table = {
        {"1", &NativePageFrame::scanQRCode},         {"2", &NativePageFrame::gotoAbout},
        {"4", &NativePageFrame::openURLWithBrowser}, {"7", &NativePageFrame::reload},
        {"9", &NativePageFrame::openLeftMenu},
    };
    return table;
}
// The codes of the tab bar's function buttons.
const std::map<std::string, Action>& tabActions() {
    // Holds the header's codes plus "3" and "8". There is no "6", so a function button of the tab
    // bar cannot go back.
    static const std::map<std::string, Action> table = {
        {"1", &NativePageFrame::scanQRCode},   {"2", &NativePageFrame::gotoAbout},
        {"3", &NativePageFrame::cleanCache},   {"4", &NativePageFrame::openURLWithBrowser},
        {"7", &NativePageFrame::reload},       {"8", &NativePageFrame::closeApplication},
        {"9", &NativePageFrame::openLeftMenu},
    };
    return table;
}
} // namespace

void NativePageFrame::back() {
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}

// On a pushed page the left button goes back for any code, even an empty one, while the right
// button does so only for "6". On a tab root "6" does nothing for either button, as there is
// nothing to pop. An unknown code is ignored.
void NativePageFrame::headerCode(const std::string& code, bool left) {
    const bool pushed = !isTabItemVC();
    if (left && pushed) return back(); // a pushed page's left button always goes back
    if (code == "6") {
        if (pushed) back();
        return;
    }
    auto it = headerActions().find(code);
    if (it != headerActions().end()) (this->*(it->second))();
}

void NativePageFrame::leftBtnAction() {
    headerCode(settingText(kindKey("NavLeftFuntion")), true);
}

void NativePageFrame::rightBtnAction() {
    headerCode(settingText(kindKey("NavRightFuntion")), false);
}

// The notification reaches all observing pages at once, so each must work out whether it is meant:
// it acts only when its own navigation controller stands at "previousIndex" among the tabs.
void NativePageFrame::tabBarFunctionClick(const fnd::Value& object) {
    if (!object.is_object()) return;
    auto tabs = tabBarController();
    auto navigation = navigationController();
    if (!tabs || !navigation) return;
    const auto& pages = tabs->viewControllers();
    // The tabs are searched for the navigation controller, not for the page inside it. If it is
    // the third entry, the distance from begin() is 2, and only a "previousIndex" of 2 passes.
    auto at = std::find(pages.begin(), pages.end(), std::static_pointer_cast<ui::ViewController>(navigation));
    if (at == pages.end()) return;
    const fnd::Value* previous = fnd::find(object, "previousIndex");
    if (!previous || fnd::intValue(*previous) != at - pages.begin()) return;
    // A missing "function" becomes the empty string, which is in no row, so nothing runs.
    auto it = tabActions().find(fnd::textOf(object, "function").value_or(""));
    if (it != tabActions().end()) (this->*(it->second))();
}

// --- Links ---

void NativePageFrame::jumpWithLink(const std::string& link) {
    if (link.empty()) return;
    const auto index = NativePageRoutes::tabIndex(link, *this, param());
    // kNoTab also comes back while no router is plugged in; the link then opens as a pushed page.
    if (index == NativePageRoutes::kNoTab) return pushVCWithLink(link);
    jumpTabNum(index);
}

void NativePageFrame::jumpTabNum(std::int64_t index) {
    auto bar = tabBarOf(*this);
    if (!bar) return;
    // Read before the tab changes, so that the decision and the stack to pop are those of the page
    // that started the jump.
    const bool pushed = !isTabItemVC();
    auto navigation = navigationController();
    bar->selectedIndex(index);
    // Takes the tab being left back to its root, so that this page is not still on top when the
    // user returns to it.
    if (pushed && navigation) navigation->popToRootViewController(ui::Animated::Yes);
}

void NativePageFrame::pushVCWithLink(const std::string& link) {
    auto navigation = navigationController();
    if (link.empty() || !navigation) return;
    const auto target = NativePageRoutes::page(link);
    // A link without a native class gives PrimitiveClass::None, for which makeNativePage returns
    // null, and the code falls through to the web page screen.
    if (auto page = makeNativePage(target.cls, target.param)) {
        navigation->pushViewController(page, ui::Animated::Yes);
        return;
    }
    // A web page screen that loads the link and paints its own bar from the settings.
    auto screen = portico::ViewController::makeFromSettings(link);
    screen->loadUrl = true;
    navigation->pushViewController(screen, ui::Animated::Yes);
}

// --- Code actions ---

void NativePageFrame::alert(const std::string& message) {
    showAlertView("提示", message);
}

void NativePageFrame::presentFullScreen(const ui::ViewControllerPtr& controller) {
    controller->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(controller, ui::Animated::Yes);
}

void NativePageFrame::scanQRCode() {
    if (!settingOn("is_qcode")) return alert("没有开启扫码功能");
    // The page is the scanner's delegate, so the scanned text comes back through
    // QRCodeScanFinishiResult.
    auto self = std::dynamic_pointer_cast<QRCodeDelegate>(shared_from_this());
    if (auto scanner = BarCodeScanner::make(self, "")) presentFullScreen(scanner);
}

void NativePageFrame::QRCodeScanFinishiResult(const std::string& result,
                                              const std::string& /*callbackName*/) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "https" passes too; capitals or a leading blank do not, and such text is shown in the box
    // instead of being opened.
    if (result.rfind("http", 0) == 0) return pushVCWithLink(result);
    auto box = ui::AlertController::create("", result);
    box->addAction(
        ui::AlertAction::create(settingTextOr("qrcode_sure_ios", "确定"), ui::AlertActionStyle::Default));
    presentFullScreen(box);
}

void NativePageFrame::openURLWithBrowser() {
    if (!settingOn("JSControlOpenUrl")) return alert("没有开启浏览器打开地址功能");
    std::string number = settingText("BrowserType");
    if (number.empty()) number.assign(1, '0'); // the system browser
    // The setting is matched as exact text and not parsed, so "4" or "01" opens nothing.
    static const std::map<std::string, std::int32_t> kBrowsers = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
    auto it = kBrowsers.find(number);
    if (it == kBrowsers.end()) return;
    BrowserType browser;
    // The address has to be set first, because the call below passes only the browser type.
    browser.setUrl(settingText(kind().browserKey));
    browser.dealWithBrowserBType(it->second);
}

void NativePageFrame::openLeftMenu() {
    if (!settingOn("is_left_menu")) return alert("没有开启展示左栏功能");
    if (auto root = RootContainer::shared()) root->showLeftViewController();
}

void NativePageFrame::gotoAbout() {
    auto navigation = navigationController();
    const auto& make = ScreenServices::shared().makeAboutPage;
    // An empty std::function throws when called, so the factory is tested before use.
    if (!navigation || !make) return;
    if (auto about = make()) navigation->pushViewController(about, ui::Animated::Yes);
}

void NativePageFrame::cleanCache() {
    auto w = view()->window();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    CacheCleaning::cleanCacheWithHUD(
        "is_clear_cache", w ? ui::ViewPtr(w) : view(), [weak](const ui::ProgressHUDPtr& hud) {
            if (auto page = std::static_pointer_cast<NativePageFrame>(weak.lock())) page->m_cleanHud = hud;
        });
}

void NativePageFrame::closeApplication() {
    auto ask = ui::AlertController::create("提醒", "是否关闭应用");
    ask->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
    // Through the application's exit path, so that the user defaults are written first.
    ask->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [](ui::AlertAction&) {
        ui::Application::sharedApplication().terminate(0);
    }));
    presentFullScreen(ask);
}

void NativePageFrame::getshareMsg(std::function<void(const ShareMsg&)> handler) {
    // The handler runs before this method returns. For a kind with sharesMessage off it is not
    // called at all, so a caller must not wait for it.
    if (kind().sharesMessage && handler) handler(ShareMsg{});
}

// --- Loading indicator ---

ui::ProgressHUDPtr loadingIndicator(const ui::Rect& bounds) {
    auto hud = std::make_shared<ui::ProgressHUD>(bounds);
    hud->setConstraints(ui::Constraints::fill());
    auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 48, 48));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->setImage(imageNamed("hud.gif"));
    hud->setCustomView(image);
    // In this mode the custom view set above takes the place of the built-in spinner.
    hud->setMode(ui::ProgressHUDMode::CustomView);
    hud->bezelColor = ui::Color::clear();
    hud->cornerRadius = 6;
    hud->margin = 15;
    hud->minSizeExtra = 16;
    hud->detailsSpacing = 5;
    hud->detailsLabel()->setTextColor(ui::Color::black());
    hud->removeFromSuperViewOnHide = true;
    return hud;
}

void NativePageFrame::showHUDImage() {
    if (!kind().ownHud) return;
    // Made at the first show and then reused. The bounds are those of that moment; the fill
    // constraints from loadingIndicator follow later changes of size.
    if (!m_hudImage) m_hudImage = loadingIndicator(view()->bounds());
    // Touches pass to the page beneath.
    m_hudImage->setUserInteractionEnabled(false);
    // Added again at each show, because removeFromSuperViewOnHide takes the indicator out of the
    // page when it hides.
    view()->addSubview(m_hudImage);
    m_hudImage->showAnimated(ui::Animated::Yes);
}

void NativePageFrame::hiddenHUDImage() {
    if (m_hudImage && m_hudImage->isShowing()) m_hudImage->hideAnimated(ui::Animated::Yes);
}

void NativePageFrame::cellBgColorWithCell(ui::CollectionViewCell& cell) {
    auto content = cell.contentView();
    content->setBackgroundColor(ui::Color::whiteColor());
    content->setCornerRadius(10);
    content->setClipsToBounds(true);
    cell.setCornerRadius(10);
}

} // namespace portico
