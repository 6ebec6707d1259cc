// The tab bar controller's tab actions and pop-up menus.
#include "core/NotificationNames.h"
#include "platform/ui/Animation.h"
#include "shell/BHDropUpCell.h"
#include "shell/GXViewController.h"

namespace portico {

namespace {

// Must equal what heightForRowAtIndexPath returns (40), since showItemTableAtIndex works out the
// menu's height from this constant and not from the table.
constexpr double kRowHeight = 40;
// The menu comes to rest this far above the bottom of the view, whatever the bar's height.
constexpr double kMenuBottom = 49;

void post(const char* name, fnd::Value object, fnd::Value userInfo = fnd::Value()) {
    fnd::NotificationCenter::defaultCenter().post(name, std::move(object), std::move(userInfo));
}

} // namespace

// The button's tag is the tab index, and it serves for the page, the model and the pop-up items
// alike. Runs for a touch on a button and, through selectedIndex(), for a tab chosen by code.
void GXViewController::changeViewController(const ui::ViewPtr& sender) {
    auto button = std::dynamic_pointer_cast<GXCustomButton>(sender);
    // The cast also turns away a null sender. The tag test matters because a negative tag would
    // become a huge index in the conversion below.
    if (!button || button->tag() == kLineTag || button->tag() < 0) return;
    const auto index = static_cast<std::size_t>(button->tag());
    // Holds the controller until the method ends, so that it survives even if something reached by
    // the posts below lets go of it.
    auto keep = shared_from_this();
    if (button->function == "indexUrl") {
        ui::TabBarController::setSelectedIndex(index);
        button->setSelected(true);
        // A second tap on the tab already shown must skip this block, or it would undo the
        // selection made just above.
        if (previousBtn && previousBtn != button) {
            previousBtn->setSelected(false);
            previousBtn->setBackgroundColor(ui::Color::clear());
        }
        previousIndex = button->tag();
        const auto& models = allTabbarArray();
        fnd::Value userInfo = fnd::Value::object();
        userInfo["refreshMode"] = index < models.size() ? models[index].refreshMode : std::string("0");
        post(notification::kTabBarClick, std::to_string(button->tag()), std::move(userInfo));
        previousBtn = button;
        hiddenItemTable();
    } else if (button->function == "10") {
        // A tap on the tab whose menu was shown last only toggles it: if tab 2's menu is open it
        // slides away, and the next tap brings it back with the items still in upTableItems. Both
        // values read here change when an animation ends, not when it starts.
        if (selectedBottomIndex == index) return setItemTableViewHidden(!itemTableViewHidden);
        fnd::Value items = upMenuItemsAtBottomIndex(index);
        // A pop-up tab without items shows nothing.
        if (!items.is_array()) return;
        // The items have to be in place before the next two calls, because the row count and the
        // menu's height are both read from upTableItems.
        upTableItems = std::move(items);
        itemTableView()->reloadData();
        showItemTableAtIndex(index);
    } else {
        postFunctionClick(index, button->function);
    }
}

// `previousIndex` is the page tab shown last, since function and pop-up tabs do not change it. The
// numbers travel as text, and "function" and "url" are left out when empty, so a receiver must
// expect missing keys.
void GXViewController::postFunctionClick(std::size_t index, const std::string& function) {
    fnd::Value object = fnd::Value::object();
    object["previousIndex"] = std::to_string(previousIndex);
    if (!function.empty()) object["function"] = function;
    object["index"] = std::to_string(index);
    object["count"] = std::to_string(tabBarCount);
    const auto& models = allTabbarArray();
    if (index < models.size() && !models[index].btn_url.empty()) object["url"] = models[index].btn_url;
    post(notification::kTabBarFunctionClick, std::move(object));
}

// Goes through changeViewController with the real button, so a pop-up or function tab chosen by
// code reacts just as it does to a finger.
void GXViewController::selectedIndex(std::int64_t index) {
    // Only an index that names a tab button (the bar line and anything beyond it do nothing).
    if (!m_tabBarView || index < 0 || static_cast<std::size_t>(index) >= tabBarCount) return;
    const auto& subviews = m_tabBarView->subviews();
    if (static_cast<std::size_t>(index) < subviews.size()) changeViewController(subviews[index]);
}

// Only stores the mode. It goes out with the next "TabBarClick" of that tab and stays in force
// until another call replaces it.
void GXViewController::jsChangeTabbarWithIndex(std::int64_t index, const std::string& refreshMode) {
    auto& models = allTabbarArray();
    if (index < 0 || static_cast<std::size_t>(index) >= models.size()) return;
    models[static_cast<std::size_t>(index)].refreshMode = refreshMode;
}

// An index past the end gives the number 0, the same mark as a tab without pop-up items, so
// callers need only test is_array().
fnd::Value GXViewController::upMenuItemsAtBottomIndex(std::size_t index) const {
    return index < m_allUpDatas.size() ? m_allUpDatas[index] : fnd::Value(0);
}

// The table is made on first use. hiddenItemTable() comes through here too, so the first tap on a
// page tab already creates it, empty and out of view.
const ui::TableViewPtr& GXViewController::itemTableView() {
    if (!m_itemTableView) {
        m_itemTableView = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        m_itemTableView->registerCell(BHDropUpCell::kIdentifier,
                                      [] { return std::make_shared<BHDropUpCell>(); });
        auto me = self();
        m_itemTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        m_itemTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        m_itemTableView->setCornerRadius(6);
        m_itemTableView->setBorderWidth(0.5);
        m_itemTableView->setBorderColor(ui::Color::rgb255(200, 200, 200));
        if (displayView) {
            // Starts with no size at the bottom edge, so nothing is seen until
            // showItemTableAtIndex gives it a frame.
            m_itemTableView->setFrame({0, displayView->height(), 0, 0});
            displayView->addSubview(m_itemTableView);
            // The bar has to lie above the table, so that the menu slides out from behind it.
            if (m_tabBarView) displayView->bringSubviewToFront(m_tabBarView);
        }
    }
    return m_itemTableView;
}

void GXViewController::showItemTableAtIndex(std::size_t index) {
    auto table = itemTableView();
    const double W = view()->bounds().width();
    const double n = static_cast<double>(bottomItems.size());
    // Leaves before the division below when the bar has no items.
    if (n <= 0) return;
    // The columns have 1 point between them and at both outer edges, hence n + 1 gaps. With W =
    // 375 and 4 tabs, w is (375 - 5) / 4 = 92.5, and the column of index 2 starts at 92.5 * 2 + 2
    // + 1 = 188.
    const double w = (W - (n + 1)) / n;
    const double x = w * static_cast<double>(index) + static_cast<double>(index) + 1;
    const double h = static_cast<double>(upTableItems.size()) * kRowHeight;
    const double H = displayView ? displayView->height() : view()->bounds().height();
    // The starting place is just below the view. With H = 667 and three items, h is 120 and the
    // table rises from y 667 to 667 - 120 - 49 = 498.
    table->setFrame({x, H, w, h});
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::animate(
        0.3,
        [&] {
            table->setFrame({x, H - h - kMenuBottom, w, h});
        },
        [weak, index](bool) {
            if (auto s = std::static_pointer_cast<GXViewController>(weak.lock())) {
                // Recorded once the menu is up; from then on a tap on this tab toggles the menu.
                s->selectedBottomIndex = index;
                s->itemTableViewHidden = false;
            }
        });
}

// Moves only the table's y and leaves selectedBottomIndex and upTableItems alone, which is what
// lets setItemTableViewHidden(false) bring the same menu back.
void GXViewController::hiddenItemTable() {
    auto table = itemTableView();
    const double H = displayView ? displayView->height() : view()->bounds().height();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::animate(
        0.2, [&] { table->setY(H); },
        [weak](bool) {
            if (auto s = std::static_pointer_cast<GXViewController>(weak.lock()))
                s->itemTableViewHidden = true;
        });
}

void GXViewController::setItemTableViewHidden(bool hidden) {
    if (hidden)
        hiddenItemTable();
    else if (selectedBottomIndex)
        showItemTableAtIndex(*selectedBottomIndex);
}

// An address wins over a function: an item with both sends "other" and its "jumpUrl", and its own
// function is dropped. An item with neither still posts, with "previousIndex" alone. Unlike
// postFunctionClick, no tab index is sent.
void GXViewController::selectedUpMenuItemAtIndex(std::size_t row, std::size_t /*bottomIndex*/) {
    if (row >= upTableItems.size()) return;
    const fnd::Value& item = upTableItems[row];
    fnd::Value object = fnd::Value::object();
    object["previousIndex"] = std::to_string(previousIndex);
    const std::string jumpUrl = fnd::textOf(item, "jumpToUrl").value_or("");
    if (!jumpUrl.empty()) {
        object["function"] = "other";
        object["jumpUrl"] = jumpUrl;
    } else if (const auto function = fnd::textOf(item, "function")) {
        object["function"] = *function;
    }
    post(notification::kTabBarFunctionClick, std::move(object));
}

long GXViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(upTableItems.size());
}

ui::TableViewCellPtr GXViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                             ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<BHDropUpCell>(
        tableView.dequeueReusableCell(BHDropUpCell::kIdentifier, indexPath));
    if (!cell) cell = std::make_shared<BHDropUpCell>();
    cell->separatorInset = {};
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list gets an empty value and so a blank name.
    const fnd::Value item = row < upTableItems.size() ? upTableItems[row] : fnd::Value();
    cell->nameLabel()->setText(fnd::textOf(item, "displayName").value_or(""));
    return cell;
}

// Hiding does not clear upTableItems, so the chosen row can still be looked up afterwards.
void GXViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    hiddenItemTable();
    selectedUpMenuItemAtIndex(static_cast<std::size_t>(indexPath.row), selectedBottomIndex.value_or(0));
}

} // namespace portico
