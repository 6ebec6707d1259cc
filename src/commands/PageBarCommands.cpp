// Page, bar and window commands: the owner screen's bars (through the container's bar operations),
// the root container's shared display state, the container's windows and its bridge fields. None of
// them answers the page.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "core/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "web/CustomTabBar.h"
#include "web/JsonHelpers.h"
#include "web/RootContainer.h"

namespace portico::commands {

namespace {

// Each command reads its arguments from the call's body and acts at once, either through the
// container or on state that outlives the call. Short-lived state sits in the container's bridge
// fields, where navbarColor and navbarAlpha share a colour and an alpha. Lasting choices go to the
// root container through this helper, which skips the change when no root container exists. Status
// bar and tab bar colour changes also go out as notifications. plugPageBars ties the page's
// command names to these functions.
template <typename Change> void onRoot(Change change) {
    if (auto root = RootContainer::shared()) change(*root);
}

// "controlBottomTabLayout" and "controllNavigateLayout": without "show" the bar toggles; otherwise it
// hides for "show" 0, and "foreve" keeps the choice for later pages.
void barLayout(BridgeCall& call, bool tabBar) {
    auto& c = call.container();
    const auto& body = call.body();
    // Presence is tested before the value, because "show" 0 is an order to hide and must not be
    // taken for a toggle.
    if (!has(body, "show")) {
        tabBar ? c.jsHiddenTabbarNonParametric() : c.jsHiddenNavBarNonParametric();
        return;
    }
    const bool shows = intOf(body, "show") != 0;
    // The container's calls ask whether to hide, so the flag is inverted: "show" 1 passes false.
    // When the call returns false, the root container's lasting choice stays as it was.
    if (!(tabBar ? c.jsHiddenTabbar(!shows) : c.jsHiddenNavBar(!shows))) return;
    if (!truthOf(body, "foreve")) return;
    onRoot([&](RootContainer& root) { tabBar ? root.setShowsTabBar(shows) : root.setShowNavBar(shows); });
}

void controlBottomTabLayout(BridgeCall& call) {
    barLayout(call, true);
}

void controllNavigateLayout(BridgeCall& call) {
    barLayout(call, false);
}

void controlLeftMenuLayout(BridgeCall& call) {
    call.container().jsShowLeftView(intOf(call.body(), "show") != 0);
}

// The same key is read twice, as text for the lasting orientation and as a number for the screen
// orientation. Both go to the root container, so without one the command has no effect.
void setScreenOrientation(BridgeCall& call) {
    const std::string value = textOf(call.body(), "orientation");
    const auto code = static_cast<int>(intOf(call.body(), "orientation"));
    onRoot([&](RootContainer& root) {
        root.setForeverOrientation(value);
        root.setScreenOrientation(code);
    });
}

void ctrlNavLeftBtnFun(BridgeCall& call) {
    const auto& b = call.body();
    call.container().jsCtrlNavLeftBtnFun(textOf(b, "funcNum"), textOf(b, "buttonImage"),
                                         truthOf(b, "forever"));
}

void ctrlNavRightBtnFun(BridgeCall& call) {
    const auto& b = call.body();
    call.container().jsCtrlNavRightBtnFun(textOf(b, "funcNum"), textOf(b, "buttonImage"),
                                          truthOf(b, "forever"));
}

// Pages rely on the inverted reading: "hidden" true shows the status bar.
void setStatusBarHidden(BridgeCall& call) {
    const bool hidden = !truthOf(call.body(), "hidden");
    ui::Application::sharedApplication().setStatusBarHidden(hidden);
    // The current state is recorded on each call, the lasting one just when "forever" is true. A
    // passing change therefore leaves the lasting choice in place.
    onRoot([&](RootContainer& root) {
        if (truthOf(call.body(), "forever")) root.setSBarHidden(hidden);
        root.setStatusBarHiddenNow(hidden);
    });
    // Posted outside onRoot, so observers hear of the change even when there is no root container.
    // "barHidden" carries the already inverted value: a page sending "hidden" true posts false.
    fnd::NotificationCenter::defaultCenter().post(notification::kStatusBarHidden, fnd::Value(),
                                                  {{"barHidden", hidden}});
}

// The alpha that goes with a page's tab bar colour: from the owner screen's tab bar.
std::optional<fnd::Value> tabBarAlpha(const CustomTabBar& tabs) {
    const std::string type = settingText("tabBackgroundType");
    if (type == "1") {
        // A tab bar alpha of 0 counts as not set and falls back to the "TabbarAlpha" setting,
        // while 0.5 is passed on as text.
        if (tabs.tabAlpha() != 0) return fnd::Value(textF(tabs.tabAlpha()));
        return setting("TabbarAlpha");
    }
    if (type == "0") {
        auto bar = tabs.tabBarView();
        // Without a bar view the clear colour stands in, so an alpha can still be read from it.
        const ui::Color background = bar ? bar->backgroundColor() : ui::Color::clear();
        return fnd::Value(fnd::describe(getRGBDictionary(background)["A"]));
    }
    // With any other background type there is no alpha, and tabbarColor then stops before it
    // stores or posts anything.
    return std::nullopt;
}

void tabbarColor(BridgeCall& call) {
    const fnd::Value* color = fnd::find(call.body(), "color");
    if (!color) return; // a colour change without a colour posts nothing
    auto screen = call.container().viewController();
    auto tabs = screen ? tabBarOf(*screen) : nullptr;
    if (!tabs) return;
    auto alpha = tabBarAlpha(*tabs);
    if (!alpha) return;
    // Stored after all the early returns, so the field holds a colour whose change was really
    // posted.
    call.container().bridgeFields().tabbarColorString = fnd::describe(*color);
    fnd::NotificationCenter::defaultCenter().post(
        notification::kTabbarcolor, fnd::Value(),
        {{"color", *color}, {"alpha", *alpha}, {"forever", truthOrTrue(call.body(), "forever")}});
}

// Posts the same notification as tabbarColor but without a "color", and with "forever" just when
// the page sent it. Observers must cope with either key being absent.
void tabbarAlpha(BridgeCall& call) {
    const fnd::Value* alpha = fnd::find(call.body(), "alpha");
    if (!alpha) return; // an alpha change without an alpha posts nothing
    fnd::Value info = {{"alpha", *alpha}};
    if (const fnd::Value* forever = fnd::find(call.body(), "forever")) info["forever"] = *forever;
    fnd::NotificationCenter::defaultCenter().post(notification::kTabbarcolor, fnd::Value(), info);
}

void navbarColor(BridgeCall& call) {
    auto& fields = call.container().bridgeFields();
    const std::string text = textOf(call.body(), "color");
    // The colour takes the alpha kept in the fields, which navbarAlpha replaces when its change is
    // lasting. After a lasting 0.5, a new colour is built with 0.5.
    auto color = colorWithHexString(text, static_cast<float>(fields.navAlpha));
    // Text that gives no colour leaves both the stored colour and the bar unchanged.
    if (!color) return;
    fields.navbarColorString = text;
    call.container().jsChangeNabbarColor(*color, truthOrTrue(call.body(), "forever"));
}

void navbarAlpha(BridgeCall& call) {
    auto& fields = call.container().bridgeFields();
    // An alpha needs a colour to apply to. If no page has set one yet, the configured bar colour
    // is used and kept for later calls.
    if (fields.navbarColorString.empty()) fields.navbarColorString = settingText("NavBarBgColor");
    const double alpha = numberOf(call.body(), "alpha");
    auto color = colorWithHexString(fields.navbarColorString, static_cast<float>(alpha));
    if (!color) return;
    call.container().jsChangeNavbarAlpha(*color, alpha);
    const bool lasting = truthOf(call.body(), "foreve");
    // With "foreve" true, changeNavBarColor becomes false and navAlpha takes the new value.
    // Otherwise changeNavBarColor becomes true and navAlpha keeps the old one, so the next
    // navbarColor call returns to it.
    fields.changeNavBarColor = !lasting;
    if (lasting) fields.navAlpha = alpha;
}

// canRefresh takes the new value in either case, while refState follows for a lasting change
// alone. With "open" true and "forever" false, canRefresh and changeRefresh become true and
// refState keeps its earlier value.
void downRefresh(BridgeCall& call) {
    auto& fields = call.container().bridgeFields();
    fields.canRefresh = truthOf(call.body(), "open");
    fields.changeRefresh = !truthOf(call.body(), "forever");
    if (!fields.changeRefresh) fields.refState = fields.canRefresh;
}

// A tab button rewritten from the JSON object text of "content"; text that is no JSON object
// passes no values.
void changeTabbar(BridgeCall& call) {
    const auto content = fnd::textOf(call.body(), "content");
    const fnd::Value values = dictionaryWithJsonString(content).value_or(fnd::Value::object());
    TabButtonChange change;
    change.title = textOf(values, "title");
    change.font = textOf(values, "fontSize");
    change.defaultColor = textOf(values, "colorDefault");
    change.selectedColor = textOf(values, "colorSelect");
    // "itemId" and "selectId" are separate numbers and must not be swapped. Some of the keys below
    // also differ from the field they fill, such as "clickEvent" for refreshMode and "name" for
    // navTitle.
    change.num = intOf(values, "itemId");
    change.imageDefault = textOf(values, "imageDefault");
    change.imageSelect = textOf(values, "imageSelect");
    change.url = textOf(values, "url");
    change.function = textOf(values, "function");
    change.refreshMode = textOf(values, "clickEvent");
    change.navTitle = textOf(values, "name");
    change.selectId = intOf(values, "selectId");
    change.style = textOf(values, "style");
    call.container().jsChangeTabbarBtnTitle(change);
}

void navbarTitle(BridgeCall& call) {
    const std::string color = textOf(call.body(), "color");
    std::optional<ui::Color> titleColor;
    // Without a colour text the optional stays empty and the container receives the title alone. A
    // given colour is built with alpha 1, whatever navAlpha holds.
    if (!color.empty()) titleColor = colorWithHexString(color, 1.0f);
    call.container().jsChangeNavbarString(textOf(call.body(), "title"), titleColor);
}

void controlSlide(BridgeCall& call) {
    const auto mode = static_cast<int>(intOf(call.body(), "funt"));
    onRoot([&](RootContainer& root) { root.setSwipeFun(mode); });
}

// The container opens only web addresses in a window that carries the bridge; no address, no window.
void openWindow(BridgeCall& call) {
    const std::string url = textOf(call.body(), "url");
    if (!url.empty()) call.container().openNewWindowWithUrl(url);
}

void statusBarTextColor(BridgeCall& call) {
    const fnd::Value* style = fnd::find(call.body(), "style");
    // The style is compared as text, and "0" alone selects light content. A missing "style" or any
    // other value selects dark content.
    const bool light = style && fnd::describe(*style) == "0";
    ui::Application::sharedApplication().setStatusBarStyle(light ? ui::StatusBarStyle::LightContent
                                                                 : ui::StatusBarStyle::DarkContent);
}

} // namespace

// The names on the left are what pages send, so renaming one breaks the pages that use it. The
// short rows call the container directly. "ControlOpenApp" sets the isOpenOtherApp switch that
// "openApp" and "openBrowser" test before they start anything.
fnd::Status plugPageBars(BridgeCommandTable& table) {
    return plugRows(
        table,
        {
            {"controlBottomTabLayout", controlBottomTabLayout},
            {"controllNavigateLayout", controllNavigateLayout},
            {"controlLeftMenuLayout", controlLeftMenuLayout},
            {"setScreenOrientation", setScreenOrientation},
            {"ctrlNavLeftBtnFun", ctrlNavLeftBtnFun},
            {"ctrlNavRightBtnFun", ctrlNavRightBtnFun},
            {"setStatusBarHidden", setStatusBarHidden},
            {"tabbarColor", tabbarColor},
            {"tabbarAlpha", tabbarAlpha},
            {"navbarColor", navbarColor},
            {"downRefresh", downRefresh},
            {"ChangeTabbar", changeTabbar},
            {"tabbarForeverHidden", [](BridgeCall& c) { c.container().jscontrolTabbarForeverHidden(); }},
            {"navbarForeverHidden", [](BridgeCall& c) { c.container().jscontrolNavbarForeverHidden(); }},
            {"navbarAlpha", navbarAlpha},
            {"navbarTitle", navbarTitle},
            {"SlideHideTab", [](BridgeCall& c) { c.container().jsSlideHideTab(truthOf(c.body(), "open")); }},
            {"SlideHideNav", [](BridgeCall& c) { c.container().jsSlideHideNav(truthOf(c.body(), "open")); }},
            {"ControlSlide", controlSlide},
            {"OpenWindow", openWindow},
            {"CloseTopWindow", [](BridgeCall& c) { c.container().closeWindowWithRefresh(false); }},
            {"CloseTopWindowRefresh", [](BridgeCall& c) { c.container().closeWindowWithRefresh(true); }},
            {"UNReplacementResource", [](BridgeCall& c) { c.container().wkUNRegisterScheme(); }},
            {"ReplacementResource", [](BridgeCall& c) { c.container().wkRegisterScheme(); }},
            {"StatusBarTextColor", statusBarTextColor},
            {"ControlOpenApp",
             [](BridgeCall& c) { c.container().bridgeFields().isOpenOtherApp = truthOf(c.body(), "type"); }},
        });
}

} // namespace portico::commands
