// The tab bar controller: its tab models and the building of the bar, the pages and the buttons.
#include "shell/GXViewController.h"

#include "core/NotificationNames.h"
#include "core/helpers/ImageHelpers.h"
#include "pages/NativePages.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "shell/PrimitiveTool.h"
#include "web/ViewController.h"

#include <array>

namespace portico {

namespace {

// A page tab's "btn_function": exactly two quotation marks.
constexpr const char* kPageTabFunction = "\"\"";

// Ties the setting that holds an address pattern to the content code stored in a tab's model and
// to the native page made for it. buildModels goes from setting to code, pageFor from code to
// class, so the codes must stay distinct.
struct NativeKind {
    const char* setting;
    const char* content;
    PrimitiveClass cls;
};
constexpr std::array<NativeKind, 4> kNativeKinds{{
    {"nativeMainMatchUrl", "0", PrimitiveClass::MainViewController},
    {"nativeListMatchUrl", "1", PrimitiveClass::ListViewController},
    {"nativeMemberMatchUrl", "2", PrimitiveClass::PersonViewController},
    {"nativeLinkageMatchUrl", "3", PrimitiveClass::ClassificationListViewController},
}};

std::string itemText(const fnd::Value& item, const char* key) {
    return fnd::textOf(item, key).value_or("");
}

} // namespace

void RootNavigationContoller::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    setNavigationBarHidden(true);
}

void GXTabBarView::layoutSubviews() {
    ui::ImageView::layoutSubviews();
    // Until makeEqualWidthViews has supplied a row, the buttons keep the frames they were created
    // with.
    if (!row) return;
    std::vector<ui::ViewPtr> views;
    for (const auto& weak : row->views)
        if (auto v = weak.lock(); v && v->superview().get() == this) views.push_back(v);
    // Buttons that are gone or have moved to another parent were left out above, and the rest
    // share the full width. With none left, the division by n below must not be reached.
    if (views.empty()) return;
    const double n = static_cast<double>(views.size());
    const double W = bounds().width(), H = bounds().height();
    // Five buttons without padding in a 390-point bar are 78 wide each. A bottom padding of -34 in
    // an 83-point bar makes them 49 high, clear of the inset at the bottom.
    const double w = (W - 2 * row->LRpadding - (n - 1) * row->viewPadding) / n;
    const double h = std::max(0.0, H + row->Bpadding);
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i]->setFrame({row->LRpadding + static_cast<double>(i) * (w + row->viewPadding), 0, w, h});
}

GXViewController::GXViewController() = default;
GXViewController::~GXViewController() = default;

std::shared_ptr<GXViewController> GXViewController::self() {
    return std::static_pointer_cast<GXViewController>(shared_from_this());
}

// Builds the models once and returns the stored list by reference, so a change made through it
// lasts. It is a separate copy from bottomItems, which viewDidLoad fills.
std::vector<ButtonDataModel>& GXViewController::allTabbarArray() {
    if (!m_allTabbarArray) m_allTabbarArray = getTabbarBtn();
    return *m_allTabbarArray;
}

std::vector<ButtonDataModel> GXViewController::getTabbarBtn() {
    // The pop-up menu data is recorded only while that list is empty. viewDidLoad and
    // allTabbarArray() both come through here, and without this check four tabs would end up with
    // eight entries.
    return buildModels(m_allUpDatas.empty());
}

// Turns "Tabbar" into one model per entry, in the same order. Text colours and font size are read
// once and shared by all tabs. A setting that is no array gives an empty list.
std::vector<ButtonDataModel> GXViewController::buildModels(bool recordUpItems) {
    std::vector<ButtonDataModel> models;
    const fnd::Value tabbar = setting("Tabbar");
    if (!tabbar.is_array()) return models;
    const std::string defaultColor = settingText("tabbar_text_defaultcolor");
    const std::string selectedColor = settingText("tabbar_text_selectedcolor");
    const int font = static_cast<int>(settingInt("tabbar_font"));
    const auto& patterns = PrimitiveTool::shareInstance().primitiveMuArray();
    for (const auto& entry : tabbar) {
        // An entry that is no dictionary still takes its place, so the indices stay those of "Tabbar".
        const fnd::Value item = entry.is_object() ? entry : fnd::Value::object();
        ButtonDataModel model;
        model.btn_txt = itemText(item, "btn_txt");
        model.btn_url = PrimitiveTool::stringInterceptLink(itemText(item, "btn_url")).value_or("");
        model.btn_default_pic = itemText(item, "btn_default_pic");
        model.btn_selected_pic = itemText(item, "btn_selected_pic");
        model.item_style = itemText(item, "item_style");
        model.refreshMode = fnd::textOf(item, "refreshMode").value_or("0");
        model.btn_text_defaultcolor = defaultColor;
        model.btn_text_selectedcolor = selectedColor;
        // The first pattern that takes the address makes the tab native.
        for (const auto& pattern : patterns) {
            // This only marks the tab as native. pageFor also needs a content code from the next
            // loop, and without one it treats the tab like any other address.
            if (regexpress::getRegExpressResult(model.btn_url, pattern)) {
                model.isWeb = false;
                break;
            }
        }
        // The kind: every pattern is tried, the last that takes the address wins.
        for (const auto& kind : kNativeKinds) {
            // An address taken by both the "0" and the "2" kind ends up with "2", so the order of
            // kNativeKinds decides. A setting that yields no link is skipped.
            const auto cut = PrimitiveTool::stringInterceptLink(settingText(kind.setting));
            if (!cut) continue;
            // The equality test also accepts an address that is the setting's text itself,
            // whatever the pattern test says.
            if (regexpress::getRegExpressResult(model.btn_url, cut) || model.btn_url == *cut)
                model.content = kind.content;
        }
        // Style "2" shows the image alone: with an empty title GXCustomButton centres it over the
        // button's whole height. Style "3" drops both image names and leaves the title.
        if (model.item_style == "2") model.btn_txt.clear();
        if (model.item_style == "3") {
            model.btn_default_pic.clear();
            model.btn_selected_pic.clear();
        }
        model.btn_nav_title = itemText(item, "btn_nav_title");
        model.btn_function = itemText(item, "btn_function");
        model.btn_font = font;
        models.push_back(std::move(model));
        if (recordUpItems) {
            const fnd::Value* up = fnd::find(item, "btn_upItems");
            // A tab without a menu gets the number 0 as a placeholder, so that entry i still
            // belongs to tab i.
            m_allUpDatas.push_back(up && up->is_array() && !up->empty() ? *up : fnd::Value(0));
        }
    }
    return models;
}

// Picks the page for a tab and sets function to what its button will act on: "indexUrl" for a
// native or web page, the model's own function otherwise. Native kinds are tried first, so a
// native tab with a content code does not need the page-tab marker.
ui::ViewControllerPtr GXViewController::pageFor(const ButtonDataModel& model, std::string& function) const {
    if (!model.isWeb && model.content) {
        for (const auto& kind : kNativeKinds) {
            if (*model.content != kind.content) continue;
            auto page = makeNativePage(
                kind.cls, regexpress::jiequRegExpressResult(model.btn_url, settingText(kind.setting)));
            page->setMyTitle(model.btn_nav_title);
            function = "indexUrl";
            return page;
        }
    }
    // Both conditions must hold. An http address with another function, or the marker with an
    // address that does not begin with "http", makes a function tab.
    const bool pageTab = model.btn_url.rfind("http", 0) == 0 && model.btn_function == kPageTabFunction;
    if (pageTab) {
        auto screen = portico::ViewController::makeFromSettings(model.btn_url);
        screen->loadUrl = true;
        screen->setTitle(model.btn_nav_title);
        function = "indexUrl";
        return screen;
    }
    // A function tab: an empty web page screen behind its button.
    function = model.btn_function;
    // The empty screen fills the slot, so pages and buttons keep the same indices.
    return portico::ViewController::makeFromSettings("");
}

// The order of the steps matters: the heights are needed for the bar's frame, the bar must exist
// before buttons are added to it, the tab count sets their first width, and the pages must be
// installed before the home tab is selected.
void GXViewController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    // 1.
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The observers capture the controller weakly, so the notification centre does not keep it
    // alive; a notification that arrives after its end does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto me = [weak] { return std::static_pointer_cast<GXViewController>(weak.lock()); };
    m_observers.push_back(center.addObserver(notification::kTabbarcolor, [me](const fnd::Notification& n) {
        if (auto s = me()) s->changeTabbarBgColor(n.userInfo);
    }));
    m_observers.push_back(
        center.addObserver(ui::kApplicationDidChangeStatusBarOrientationNotification, [me](const auto&) {
            if (auto s = me()) s->statusBarOrientationChange();
        }));
    m_observers.push_back(
        center.addObserver(notification::kSetCopyrightBtn, [me](const fnd::Notification& n) {
            if (auto s = me()) s->setCopyrightBtn(n.object);
        }));
    // 2.
    previousIndex = 0;
    // 3. Height and bottom inset.
    const ui::Rect b = view()->bounds();
    const bool notch = ui::Screen::mainScreen().hasNotch();
    const bool portrait = b.height() > b.width();
    // Zero means no height is configured. A configured 60 becomes 94 on a screen with a notch. The
    // built-in heights of 83, 69 and 49 all leave 49 points for the buttons once the inset of 34,
    // 20 or 0 is taken off.
    if (const double configured = settingFloat("bottom_menu_height"); configured != 0)
        tabbarHeight = configured + (notch ? 34 : 0);
    else
        tabbarHeight = notch ? (portrait ? 83 : 69) : 49;
    bottomInset = notch ? (portrait ? 34 : 20) : 0;
    // 4.
    setTabBarHidden(true);
    // 5.
    m_tabBarView = std::make_shared<GXTabBarView>();
    m_tabBarView->setFrame({0, b.height() - tabbarHeight, b.width(), tabbarHeight});
    setBarBackground();
    m_tabBarView->setUserInteractionEnabled(true);
    view()->addSubview(m_tabBarView);
    // 6.
    if (settingOn("is_copyrightBtn")) makeCopyrightBtn();
    // 7.
    const auto models = getTabbarBtn();
    // Must be set before the loop below, because creatButtonWithNormalName divides the bar's width
    // by it.
    tabBarCount = models.size();
    bottomItems = models;
    displayView = view();
    // 8.
    std::vector<ui::ViewControllerPtr> pages;
    std::vector<ui::ViewPtr> buttons;
    bool anyPageTab = false;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto& model = models[i];
        std::string function;
        auto page = pageFor(model, function);
        // One page tab or native tab is enough; steps 10 and 13 depend on the result.
        anyPageTab = anyPageTab || function == "indexUrl";
        // A navigation stack per tab keeps what is pushed in one tab out of the others.
        auto navigation = std::make_shared<RootNavigationContoller>();
        navigation->setViewControllers({page});
        pages.push_back(navigation);
        buttons.push_back(creatButtonWithNormalName(
            model.btn_default_pic, model.btn_selected_pic, model.btn_txt,
            colorWithHexNumber(model.btn_text_defaultcolor), colorWithHexNumber(model.btn_text_selectedcolor),
            static_cast<int>(i), function, model.btn_font));
    }
    // 9.
    makeEqualWidthViews(buttons, 0, 0, -bottomInset);
    // 10. Only function tabs: the first slot shows the main address.
    if (!anyPageTab && !pages.empty()) {
        auto screen = portico::ViewController::makeFromSettings(settingText("MainUrl"));
        screen->loadUrl = true;
        // Only the root of the first stack is exchanged; the button of that slot keeps its own
        // function.
        std::static_pointer_cast<ui::NavigationController>(pages[0])->setViewControllers({screen});
    }
    // 11-12.
    setViewControllers(pages);
    addBarLine();
    // 13. The home tab; a "HomePage" that names no button counts as no page tab.
    const std::int64_t home = settingInt("HomePage");
    // The sign is tested before the cast, since -1 would turn into a huge index. With four tabs, a
    // "HomePage" of 4 falls through to the first tab. The lookup expects button i to be subview i
    // of the bar, so no view may be placed before the buttons.
    if (anyPageTab && home >= 0 && static_cast<std::size_t>(home) < tabBarCount)
        changeViewController(m_tabBarView->subviews()[static_cast<std::size_t>(home)]);
    else
        ui::TabBarController::setSelectedIndex(0);
}

void GXViewController::viewDidLayoutSubviews() {
    ui::TabBarController::viewDidLayoutSubviews();
    layoutBar();
}

// Runs on every layout pass, so the bar follows a change of the view's size. A hidden bar keeps
// its height and is parked just below the bottom edge.
void GXViewController::layoutBar() {
    // A layout pass can come before viewDidLoad has made the bar.
    if (!m_tabBarView || !isViewLoaded()) return;
    const ui::Rect b = view()->bounds();
    m_tabBarView->setFrame(
        {0, m_barHidden ? b.height() : b.height() - tabbarHeight, b.width(), tabbarHeight});
    // The row holds its own copy of the padding, so a changed bottomInset reaches the buttons only
    // through this line.
    if (m_tabBarView->row) m_tabBarView->row->Bpadding = -bottomInset;
    m_tabBarView->setNeedsLayout();
    if (copyrightBtn) copyrightBtn->setWidth(b.width());
    changeCopyrightBtnFrame();
}

std::shared_ptr<GXCustomButton>
GXViewController::creatButtonWithNormalName(const std::string& normal, const std::string& selected,
                                            const std::string& title, const ui::Color& normalColor,
                                            const ui::Color& selectedColor, int index,
                                            const std::string& function, int font) {
    auto button = std::make_shared<GXCustomButton>();
    button->setTag(index);
    button->imageSize = {24, 24};
    button->function = function;
    // A provisional frame: the bar's own layout replaces it once the row is set. Without tabs the
    // width is 0 instead of a division by zero.
    const double w = tabBarCount ? m_tabBarView->width() / static_cast<double>(tabBarCount) : 0;
    button->setFrame({w * index, 0, w, m_tabBarView->height()});
    button->setImage(imageNamed(normal), ui::kControlStateNormal);
    button->setImage(imageNamed(selected), ui::kControlStateSelected);
    button->setTitle(title, ui::kControlStateNormal);
    button->setTitleColor(normalColor, ui::kControlStateNormal);
    button->setTitleColor(selectedColor, ui::kControlStateSelected);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The button owns this handler, so capturing the button strongly would keep it alive for ever.
    // The handler runs on touch down, which switches the tab as the finger lands and not when it
    // lifts.
    std::weak_ptr<ui::View> weakButton = button;
    button->addTarget(
        [weak, weakButton](ui::Control&) {
            auto s = std::static_pointer_cast<GXViewController>(weak.lock());
            if (auto b = weakButton.lock(); s && b) s->changeViewController(b);
        },
        ui::kControlEventTouchDown);
    button->setBackgroundColor(ui::Color::clear());
    button->adjustsImageWhenHighlighted = false;
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    button->imageView()->setClipsToBounds(true);
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    // A font size of 0 means none was set and gives 11 points.
    button->titleLabel()->setFont(ui::Font::systemFont(font != 0 ? font : 11));
    // Buttons are appended in tab order, and changeTabButton and the home tab lookup find them by
    // that position.
    m_tabBarView->addSubview(button);
    return button;
}

// Stores the arrangement for GXTabBarView to apply at its next layout. The views are held weakly
// here, as the bar owns them as subviews. Bpadding is added to the bar's height, so a negative
// value keeps space free at the bottom.
void GXViewController::makeEqualWidthViews(const std::vector<ui::ViewPtr>& views, double LRpadding,
                                           double viewPadding, double Bpadding) {
    if (views.empty()) return;
    GXTabBarView::Row row;
    for (const auto& v : views)
        row.views.push_back(v);
    row.LRpadding = LRpadding;
    row.viewPadding = viewPadding;
    row.Bpadding = Bpadding;
    m_tabBarView->row = std::move(row);
    m_tabBarView->setNeedsLayout();
}

// Changes a tab's button while the bar is in use: only the fields present in change are applied,
// the rest stay as they are. Of these, just the function is also written to a model; titles,
// colours and images change on the button alone.
void GXViewController::changeTabButton(std::size_t index, const ButtonChange& change) {
    // An index outside the tabs is ignored. Subviews are checked as well as the count, because the
    // bar may hold views other than buttons; the cast below rejects those.
    if (!m_tabBarView || index >= tabBarCount || index >= m_tabBarView->subviews().size()) return;
    auto button = std::dynamic_pointer_cast<GXCustomButton>(m_tabBarView->subviews()[index]);
    if (!button) return;
    if (change.title) button->setTitle(*change.title, ui::kControlStateNormal);
    if (change.fontSize) button->titleLabel()->setFont(ui::Font::systemFont(*change.fontSize));
    if (change.titleColor) button->setTitleColor(*change.titleColor, ui::kControlStateNormal);
    if (change.selectedTitleColor) button->setTitleColor(*change.selectedTitleColor, ui::kControlStateSelected);
    // Bundle image names only: an address is no bundle name.
    if (change.image && !fnd::isHttpUrl(*change.image))
        button->setImage(imageNamed(*change.image), ui::kControlStateNormal);
    if (change.selectedImage && !fnd::isHttpUrl(*change.selectedImage))
        button->setImage(imageNamed(*change.selectedImage), ui::kControlStateSelected);
    if (change.function) {
        button->function = *change.function;
        // May build the model list at this point if nothing has asked for it before. The button
        // takes effect at the next tap, and the model keeps the same value for code that reads the
        // list.
        auto& models = allTabbarArray();
        if (index < models.size()) models[index].btn_function = *change.function;
    }
}

} // namespace portico
