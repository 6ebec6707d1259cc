// The side menu: its view, entries, rows and the functions that stay inside the application.
#include "shell/LeftViewController.h"

#include "core/AlertView.h"
#include "core/BrowserType.h"
#include "core/CacheCleaning.h"
#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "shell/AboutViewController.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewCell.h"
#include "web/QRCodeResultController.h"
#include "web/RootContainer.h"
#include "web/ViewController.h"

#include <functional>
#include <map>

namespace portico {

namespace {

// Gives "" for a key without text, so a single empty() test covers both a missing and an empty
// setting.
std::string entryText(const fnd::Value& entry, const char* key) {
    return fnd::textOf(entry, key).value_or("");
}

// Any text other than "center" and "right" falls back to the left.
ui::TextAlignment alignmentOf(const std::string& text) {
    if (text == "center") return ui::TextAlignment::Center;
    if (text == "right") return ui::TextAlignment::Right;
    return ui::TextAlignment::Left;
}

} // namespace

std::shared_ptr<LeftViewController> LeftViewController::self() {
    return std::static_pointer_cast<LeftViewController>(shared_from_this());
}

// The order of the steps counts: the name colour is read before creatLogo uses it, myTabelViewY is
// set before the header and the table's pins are made from it, and the entries are read before the
// table reloads.
void LeftViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::clear());
    const double H = root->bounds().height();
    // 1.
    m_nameColor = colorWithHexNumber(settingText("LeftAppNameColor"));
    // 2. The background picture under (style 0) or inside (style 1) the content.
    m_bgImageView = std::make_shared<ui::ImageView>();
    m_bgImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_bgImageView->setClipsToBounds(true);
    m_bgImageView->setImage(imageNamed(settingText("LeftBGImage")));
    m_bgImageView->setConstraints(ui::Constraints::fill());
    m_contentView = std::make_shared<ui::View>(ui::Rect(0, 0, contenViewWidth, H));
    // Kept apart because two places need it: the table's left pin below and, in style 1, the
    // content's centre in viewDidLayoutSubviews.
    m_contentLeft = m_contentViewX;
    // In style 1 the picture is a child of the content and moves with it. Otherwise it is a
    // sibling as large as the screen, added first so that it lies under the content.
    if (style == 1) {
        root->addSubview(m_contentView);
        m_contentView->addSubview(m_bgImageView);
    } else {
        m_bgImageView->setFrame(ui::Screen::mainScreen().bounds());
        root->addSubview(m_bgImageView);
        root->addSubview(m_contentView);
    }
    // 3.
    m_contentView->setBackgroundColor(ui::Color::clear());
    // 4.
    if (settingOn("is_left_menu_top_image")) {
        // Has to be set before creatLogo, which uses it as the header's height. The table then
        // starts where the header ends.
        myTabelViewY = 142;
        creatLogo();
    } else {
        myTabelViewY = 20;
    }
    // 5.
    m_myTabelVeiw = std::make_shared<ui::TableView>(m_contentView->frame(), ui::TableViewStyle::Grouped);
    // The table runs from under the header to 40 points above the content's bottom, and follows
    // the content when its height changes.
    ui::Constraints pins;
    pins.top = ui::Pin::fixed(myTabelViewY);
    pins.bottom = ui::Pin::fixed(40);
    pins.left = ui::Pin::fixed(m_contentLeft);
    pins.width = ui::Pin::fixed(contenViewWidth);
    m_myTabelVeiw->setConstraints(pins);
    m_contentView->addSubview(m_myTabelVeiw);
    auto me = self();
    m_myTabelVeiw->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    m_myTabelVeiw->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    m_myTabelVeiw->setBackgroundColor(ui::Color::clear());
    m_myTabelVeiw->separatorStyle = ui::TableViewSeparatorStyle::None;
    // The factory uses create(), because a cell from the constructor alone would have none of its
    // parts in the content view.
    m_myTabelVeiw->registerCell(LeftViewCell::kIdentifier, [] { return LeftViewCell::create(); });
    // 6.
    getData();
    m_myTabelVeiw->reloadData();
    // 7.
    if (settingOn("is_leftAdve")) creatAdv();
}

void LeftViewController::viewDidLayoutSubviews() {
    // Without the content view, which viewDidLoad makes, there is nothing to place yet.
    if (!m_contentView) return;
    // The root container poses the content with a transform, so its place is set through its
    // bounds and centre: the whole menu (style 0), or the content's width at its left edge.
    const ui::Rect b = view()->bounds();
    if (style == 1) {
        m_contentView->setBounds(ui::Rect(0, 0, contenViewWidth, b.height()));
        // The centre is the left edge plus half the width: with a left of 0 and a width of 280 it
        // is at x 140.
        m_contentView->setCenter({m_contentLeft + contenViewWidth / 2.0, b.height() / 2});
    } else {
        // Here the content covers the whole menu, so m_contentLeft plays no part in its place; the
        // table keeps its distance through its own left pin.
        m_contentView->setBounds(ui::Rect(0, 0, b.width(), b.height()));
        m_contentView->setCenter({b.width() / 2, b.height() / 2});
    }
}

// Builds the header from myTabelViewY and m_nameColor, so both must be set. With a height of 142
// the icon's centre is at y 71; the icon spans 46 to 96 and the name 96 to 120.
void LeftViewController::creatLogo() {
    m_headerView = std::make_shared<ui::View>(ui::Rect(0, 0, contenViewWidth, myTabelViewY));
    m_contentView->addSubview(m_headerView);
    const bool circle = settingOn("is_left_menu_top_image_circle");
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    // Has to come before the name label is made, since the label starts at the icon's lower edge.
    icon->setCenter({contenViewWidth / 2.0, myTabelViewY / 2.0});
    icon->setImage(imageNamed(appIconName()));
    // Half of the icon's 50 points makes a full circle; otherwise the corners are only rounded.
    icon->setCornerRadius(circle ? 25 : 8);
    // Without clipping, the picture would show past the rounded corners.
    icon->setClipsToBounds(true);
    m_headerView->addSubview(icon);
    auto name = std::make_shared<ui::Label>(ui::Rect(0, icon->frame().maxY(), contenViewWidth, 24));
    name->setText(fnd::textOf(fnd::Bundle::main().infoDictionary(), "CFBundleDisplayName").value_or(""));
    name->setTextColor(m_nameColor);
    name->setTextAlignment(ui::TextAlignment::Center);
    m_headerView->addSubview(name);
}

// Rebuilds m_entries from the settings, one entry per list item in the same order, so a table row
// is also an index into it. If "leftMenu" is no list, the menu stays empty.
void LeftViewController::getData() {
    // Clearing first keeps a repeated call from adding the entries a second time.
    m_entries.clear();
    const fnd::Value list = setting("leftMenu");
    if (!list.is_array()) return;
    const ui::Color textColor = colorWithHexNumber(settingText("leftMenuTextColor"));
    for (const auto& entry : list) {
        // An entry that is no dictionary is an entry without values: it shows nothing and does nothing.
        const fnd::Value item = entry.is_object() ? entry : fnd::Value::object();
        sidemenuBtn button;
        button.txt = entryText(item, "menuText");
        button.ico = entryText(item, "menuImage");
        button.url = entryText(item, "menuUrl");
        button.menuTextColor = textColor;
        button.menuTitle = entryText(item, "menuTitle");
        const fnd::Value* font = fnd::find(item, "menuTextFont");
        // 0 stands for "no size given"; cellForRowAtIndexPath then uses the 17-point semibold
        // font.
        button.titleFont = font ? static_cast<std::int32_t>(fnd::intValue(*font)) : 0;
        button.menuType = entryText(item, "menuType");
        button.leftStyle = entryText(item, "leftStyle");
        // Style "2" shows the icon alone and "3" the text alone. Emptying the field is enough,
        // since the cell code looks only at whether `ico` is empty and shows `txt` as it is.
        if (button.leftStyle == "2")
            button.txt.clear();
        else if (button.leftStyle == "3")
            button.ico.clear();
        button.menuRightImage = entryText(item, "menuRightImage");
        // An empty name becomes the marker that cellForRowAtIndexPath compares with, so that no
        // picture is looked up for it.
        if (button.menuRightImage.empty()) button.menuRightImage = kNoRightImage;
        button.menuTextAlignment = entryText(item, "menuTextAlignment");
        if (button.menuTextAlignment.empty()) button.menuTextAlignment = "left";
        button.menuLineColor = colorWithHexNumber(entryText(item, "menuLineColor"));
        m_entries.push_back(std::move(button));
    }
}

long LeftViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(m_entries.size());
}

// Cells are reused, so every part has to be set for every row, including the null images and
// `titleLeft`; whatever is skipped would keep the look of the cell's earlier row.
ui::TableViewCellPtr LeftViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                               ui::IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<LeftViewCell>(tableView.dequeueReusableCell(LeftViewCell::kIdentifier));
    if (!cell) cell = LeftViewCell::create();
    cell->setBackgroundColor(ui::Color::clear());
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the entries returns the cell as it came, with only its background set.
    if (row >= m_entries.size()) return cell;
    const sidemenuBtn& entry = m_entries[row];
    cell->nameLabel->setText(entry.txt);
    cell->nameLabel->setTextColor(entry.menuTextColor);
    cell->nameLabel->setTextAlignment(alignmentOf(entry.menuTextAlignment));
    // The headline style, or the entry's own size.
    cell->nameLabel->setFont(entry.titleFont != 0 ? ui::Font::systemFont(entry.titleFont)
                                                  : ui::Font::systemFont(17, ui::FontWeight::Semibold));
    if (!entry.ico.empty()) {
        cell->myImageView->setImage(imageNamed(entry.ico));
        cell->titleLeft = LeftViewCell::kTitleLeft;
    } else {
        cell->myImageView->setImage(nullptr);
        // Minus the icon's width and without the usual gap, so the title begins where the icon
        // would: 20 + 24 - 24 = 20.
        cell->titleLeft = -24;
    }
    // The right image takes on the entry's text colour, so one picture serves any colour of text.
    cell->rightImageView->setImage(
        entry.menuRightImage != kNoRightImage
            ? imageWithTintColor(imageNamed(entry.menuRightImage), entry.menuTextColor)
            : nullptr);
    cell->lineView->setBackgroundColor(entry.menuLineColor);
    // `titleLeft` is a plain field and setting it starts no layout, so a reused cell would keep
    // its title in the old place without this call.
    cell->setNeedsLayout();
    return cell;
}

void LeftViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The entry is passed by reference into m_entries, so an action must not rebuild the list
    // while it still uses the entry.
    if (row < m_entries.size()) performEntry(m_entries[row]);
}

// A listed code wins over the entry's address. With any other code the address is opened, and with
// neither nothing happens: code "9" with a menuUrl opens it, code "2" with one still shows the
// about page.
void LeftViewController::performEntry(const sidemenuBtn& entry) {
    using Action = std::function<void(LeftViewController&, const sidemenuBtn&)>;
    // Built once and shared by every call, which is why the actions take the controller as an
    // argument instead of capturing it. Codes "5" to "8" are not handled here but passed on as
    // they are.
    static const std::map<std::string, Action> kActions = {
        {"0", [](LeftViewController& m, const sidemenuBtn&) { m.share(); }},
        {"1", [](LeftViewController& m, const sidemenuBtn&) { m.gotoBarCode(); }},
        {"2", [](LeftViewController& m, const sidemenuBtn&) { m.gotoAbout(); }},
        {"3", [](LeftViewController& m, const sidemenuBtn&) { m.cleanCache(); }},
        {"4", [](LeftViewController& m, const sidemenuBtn&) { m.openURLWithBrowser(); }},
        {"5", [](LeftViewController& m, const sidemenuBtn& e) { m.functionWithPWKWebview(e.menuType); }},
        {"6", [](LeftViewController& m, const sidemenuBtn& e) { m.functionWithPWKWebview(e.menuType); }},
        {"7", [](LeftViewController& m, const sidemenuBtn& e) { m.functionWithPWKWebview(e.menuType); }},
        {"8", [](LeftViewController& m, const sidemenuBtn& e) { m.functionWithPWKWebview(e.menuType); }},
        {"13", [](LeftViewController& m, const sidemenuBtn&) { m.getHongBao(); }},
    };
    // Keeps the menu controller alive until the action returns, even if the action leads to its
    // release.
    auto keep = shared_from_this();
    if (const auto it = kActions.find(entry.menuType); it != kActions.end()) return it->second(*this, entry);
    if (!entry.url.empty()) openUrlWithPWKWebview(entry.url);
}

namespace {
// Asks the container for its main page by that controller's type name, with a fixed name when
// there is no main controller. Without a container it does nothing.
void showMainPage() {
    auto container = RootContainer::shared();
    if (!container) return;
    const auto main = container->mainViewController();
    container->showContentControllerWithModel(main ? main->typeName() : "MainnViewController");
}
} // namespace

// Only announces the address and then brings the main page forward; opening it is left to whoever
// observes the notification.
void LeftViewController::openUrlWithPWKWebview(const std::string& url,
                                               const std::optional<std::string>& title) {
    fnd::Value object = fnd::Value::object();
    object["urlString"] = url;
    // Left out when the caller gives no title, so a receiver can tell "no title" from an empty
    // one.
    if (title) object["title"] = *title;
    fnd::NotificationCenter::defaultCenter().post(notification::kQRCodeResult, std::move(object));
    showMainPage();
}

// The notification's object is the bare code text here, not a dictionary as in
// openUrlWithPWKWebview.
void LeftViewController::functionWithPWKWebview(const std::string& code) {
    fnd::NotificationCenter::defaultCenter().post(notification::kFunctionPWKWebview, code);
    showMainPage();
}

void LeftViewController::gotoBarCode() {
    if (!settingOn("is_qcode")) {
        showAlertView("提示", "没有开启扫码功能");
        return;
    }
    // This controller is the scanner's delegate, so the result comes back through
    // QRCodeScanFinishiResult. No scanner means nothing is presented.
    auto scanner = BarCodeScanner::make(std::static_pointer_cast<QRCodeDelegate>(self()), "");
    if (!scanner) return;
    scanner->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(scanner, ui::Animated::Yes);
}

// A scanned text takes the same path as an entry's menuUrl, and no title goes with it.
void LeftViewController::QRCodeScanFinishiResult(const std::string& result, const std::string&) {
    openUrlWithPWKWebview(result);
}

void LeftViewController::gotoAbout() {
    auto about = std::make_shared<AboutViewController>();
    about->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(about, ui::Animated::Yes);
}

void LeftViewController::cleanCache() {
    // The window is asked for only once the view is loaded; otherwise a null view is passed on.
    ui::ViewPtr over = isViewLoaded() ? ui::ViewPtr(view()->window()) : nullptr;
    CacheCleaning::cleanCacheWithHUD("is_clear_cache", over);
}

// Finds the controller in front. Presented controllers are followed first, since they cover what
// presented them; then the search goes into a tab bar's selected tab or a navigation's visible
// page and starts over. For tabs holding a navigation it ends at that navigation's page, and an
// empty container gives null.
ui::ViewControllerPtr LeftViewController::getCurrentVCFrom(const ui::ViewControllerPtr& controller) {
    ui::ViewControllerPtr c = controller;
    if (!c) return nullptr;
    while (c->presentedViewController())
        c = c->presentedViewController();
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(c))
        return getCurrentVCFrom(tabs->selectedViewController());
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(c))
        return getCurrentVCFrom(navigation->visibleViewController());
    return c;
}

// Opens the start address of the web page in front with the browser chosen in the settings. It
// gives up silently when there is no container, no page navigation, no start address or an unknown
// browser number; only the switched-off setting shows a message.
void LeftViewController::openURLWithBrowser() {
    if (!settingOn("JSControlOpenUrl")) {
        showAlertView("提示", "没有开启浏览器打开地址功能");
        return;
    }
    auto container = RootContainer::shared();
    ui::ViewControllerPtr main = container ? container->mainViewController() : nullptr;
    // With the tab bar as main page, the navigation of the selected tab is the one to search;
    // otherwise the main controller itself is used.
    if (auto tabs = std::dynamic_pointer_cast<GXViewController>(main)) main = tabs->selectedViewController();
    std::string number = settingText("BrowserType");
    if (number.empty()) number = "0";
    // A null `main` fails this cast as well, so getCurrentVCFrom below starts from a real
    // controller.
    if (!std::dynamic_pointer_cast<RootNavigationContoller>(main)) return;
    // The web page screen and the secondary web page have a start address; a native page has none.
    const auto shown = getCurrentVCFrom(main);
    std::string beginUrl;
    if (auto page = std::dynamic_pointer_cast<portico::ViewController>(shown))
        beginUrl = page->beginUrl;
    else if (auto secondary = std::dynamic_pointer_cast<QRCodeResultController>(shown))
        beginUrl = secondary->beginUrl;
    if (beginUrl.empty()) return;
    // Doubles as the check of the setting: a text other than "0" to "3" is not found and nothing
    // opens, so no number has to be parsed.
    static const std::map<std::string, std::int32_t> kBrowsers = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
    const auto browser = kBrowsers.find(number);
    if (browser == kBrowsers.end()) return;
    BrowserType opener;
    // The address has to be handed over before the next call, which takes only the browser's
    // number.
    opener.setUrl(beginUrl);
    opener.dealWithBrowserBType(browser->second);
}

} // namespace portico
