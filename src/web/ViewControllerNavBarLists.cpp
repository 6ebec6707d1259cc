// The drop-down lists of the two navigation-bar buttons (code "12"): rows from the settings, each
// running a function code or a script, under the bar at the button's side, with the rest of the
// screen dimmed while a list is shown.
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "settings/ColorHelpers.h"
#include "settings/SettingsReaders.h"
#include "web/FunctionCodes.h"
#include "web/ViewController.h"

namespace portico {

namespace {

constexpr double kListWidth = 100;
// Taken off the view's height, together with the bar height, when a list opens.
constexpr double kListBottomGap = 88;
constexpr double kListSeconds = 0.5;
constexpr double kNotchGap = 44;
constexpr double kDimAlpha = 0.3;

// Setting names for one side's list, so that both sides can share the same code.
struct ListKeys {
    const char* list;
    const char* rows;
    const char* line;
    const char* text;
    const char* background;
};
// The first letters differ in case between the sides (leftLineColor, RightLineColor), so the names
// are written out and cannot be built from a prefix.
constexpr ListKeys kLeftKeys{"LeftNavBarFunList", "LeftNavBarFunArray", "leftLineColor", "LeftTextColor",
                             "LeftListBGColor"};
constexpr ListKeys kRightKeys{"RightNavBarFunList", "RightNavBarFunArray", "RightLineColor", "RightTextColor",
                              "RightListBGColor"};

// A missing or unreadable colour becomes clear.
ui::Color listColor(const fnd::Value& list, const char* key) {
    return colorWithHexString(fnd::textOf(list, key).value_or(""), 1).value_or(ui::Color::clear());
}

// The side gap of a list: 44 points on the side where the notch is in landscape.
double notchGap(bool left) {
    const auto o = ui::Application::sharedApplication().statusBarOrientation();
    return (left ? o == ui::InterfaceOrientation::LandscapeRight
                 : o == ui::InterfaceOrientation::LandscapeLeft)
               ? kNotchGap
               : 0;
}

} // namespace

// The rows of one list, for its table.
class NavBarList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The screen keeps this object in a member, so the link back is weak; a strong one would keep
    // both alive for good. The rows and list settings are those read when the table was made.
    NavBarList(std::weak_ptr<ui::ViewController> screen, bool left, fnd::Value items, fnd::Value list)
        : m_screen(std::move(screen)), m_left(left), m_items(std::move(items)), m_list(std::move(list)) {}

    long numberOfRowsInSection(ui::TableView&, long) override {
        return m_items.is_array() ? static_cast<long>(m_items.size()) : 0;
    }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
        const ListKeys& keys = m_left ? kLeftKeys : kRightKeys;
        auto cell = table.dequeueReusableCell("cell");
        if (!cell) {
            // Colours are given to a cell when it is made; a reused cell keeps them.
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
            cell->textLabel()->setTextColor(listColor(m_list, keys.text));
            cell->setBackgroundColor(listColor(m_list, keys.background));
        }
        // Set outside the creation branch, because a reused cell still shows the text of its
        // former row.
        cell->textLabel()->setText(fnd::textOf(item(path.row), "FunctionName").value_or(""));
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
        // The cast holds because showNavBarTable, which makes this object, passes its own
        // ViewController.
        auto screen = std::static_pointer_cast<ViewController>(m_screen.lock());
        if (!screen) return;
        const fnd::Value chosen = item(path.row);
        if (m_left) {
            // The show methods toggle, and a row can be tapped while its list is open, so this
            // call closes it. The left list closes before its item runs; the right one closes
            // after.
            screen->showLeftNavBarTable();
            screen->runNavBarItem(chosen);
        } else {
            screen->runNavBarItem(chosen);
            screen->showRightNavBarTable();
        }
    }

private:
    fnd::Value item(long row) const {
        // The range is checked before indexing; a bad row gives an empty Value, which shows as a
        // blank row.
        if (!m_items.is_array() || row < 0 || static_cast<std::size_t>(row) >= m_items.size())
            return fnd::Value();
        return m_items[static_cast<std::size_t>(row)];
    }
    std::weak_ptr<ui::ViewController> m_screen;
    bool m_left;
    fnd::Value m_items;
    fnd::Value m_list;
};

// Code 11 is handled here because its script is stored in the row itself; other codes go to
// navBarFuntion with the code alone.
void ViewController::runNavBarItem(const fnd::Value& item) {
    const std::string code = fnd::textOf(item, "FunctionNum").value_or("");
    if (FunctionCodes::numberOf(code) == 11) {
        m_myWebView->myWebView()->evaluateJavaScript(fnd::textOf(item, "JSString").value_or(""));
        return;
    }
    navBarFuntion(code);
}

void ViewController::showLeftNavBarTable() {
    showNavBarTable(true);
}

void ViewController::showRightNavBarTable() {
    showNavBarTable(false);
}

// Toggles one list. The button's selected flag is the record of open or closed: it is flipped
// first, and the rest of the method follows its new value. Without a button the list cannot open.
void ViewController::showNavBarTable(bool left) {
    auto button = left ? leftButton() : rightBtn();
    if (!button) return;
    button->setSelected(!button->isSelected());
    // A reference, so that the table made below is stored in the member and used again on later
    // taps.
    auto& table = left ? m_leftNavBarTable : m_rightNavBarTable;
    const ui::Rect bounds = view()->bounds();
    const double W = bounds.width();
    // Built on the first toggle only, so the settings are read once for the life of the table.
    if (!table) {
        const ListKeys& keys = left ? kLeftKeys : kRightKeys;
        const fnd::Value list = setting(keys.list);
        const fnd::Value items = list.is_object() ? list.value(keys.rows, fnd::Value()) : fnd::Value();
        (left ? m_leftNavBarFunArray : m_rightNavBarFunArray) = items;
        // Starts with no height; the opening animation then grows it to its full frame.
        table = std::make_shared<ui::TableView>(
            ui::Rect(left ? 0 : W - kListWidth, left ? -1 : navHight, kListWidth, 0));
        auto source = std::make_shared<NavBarList>(weak_from_this(), left, items, list);
        (left ? m_leftNavBarList : m_rightNavBarList) = source;
        table->setDataSource(source);
        table->setTableDelegate(source);
        table->bounces = false;
        table->separatorColor = listColor(list, keys.line);
        table->setBackgroundColor(ui::Color::clear());
        table->setTableFooterView(std::make_shared<ui::View>());
        // Under the bar: the bar stays above the list.
        view()->insertSubviewBelow(table, navView());
    }
    // Worked out at each toggle, since the orientation may have changed. For the right list, a
    // width of 812 with a gap of 44 gives x = 812 - 44 - 100 = 668.
    const double gap = notchGap(left);
    const double x = left ? gap : W - gap - kListWidth;
    if (button->isSelected()) {
        // One dimming view serves both lists. Its tap handler holds the screen weakly, because the
        // screen owns the view and the view owns the handler.
        if (!m_navBarFunCBGView) {
            m_navBarFunCBGView = std::make_shared<ui::View>(bounds);
            std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
            m_navBarFunCBGView->addGestureRecognizer(
                std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer&) {
                    if (auto screen = std::static_pointer_cast<ViewController>(weakSelf.lock()))
                        screen->hiddenNavFunctionList();
                }));
        }
        // The tag counts the openings that still need the dimming: up one here, down one when a
        // closing fade ends. If the left list closes and the right opens during the fade, the tag
        // goes 1, 2, 1 and the view stays.
        m_navBarFunCBGView->setTag(m_navBarFunCBGView->tag() + 1);
        m_navBarFunCBGView->setBackgroundColor(ui::Color::black());
        m_navBarFunCBGView->setAlpha(0);
        // The view may have been made in another orientation, so its frame is renewed.
        m_navBarFunCBGView->setFrame(bounds);
        view()->insertSubviewBelow(m_navBarFunCBGView, table);
        std::weak_ptr<ui::TableView> weakTable = table;
        std::weak_ptr<ui::View> dim = m_navBarFunCBGView;
        const double top = navHight;
        // With a view 812 high and a bar of 88: 812 - 88 - 88 = 636. A very low view gives 0, not
        // a negative height.
        const double height = std::max(0.0, bounds.height() - kListBottomGap - top);
        ui::animate(kListSeconds, [weakTable, dim, x, top, height] {
            if (auto t = weakTable.lock()) t->setFrame(ui::Rect(x, top, kListWidth, height));
            if (auto d = dim.lock()) d->setAlpha(kDimAlpha);
        });
    } else {
        std::weak_ptr<ui::View> dim = m_navBarFunCBGView;
        // Set outside the animation, so the list collapses at once and only the dimming fades.
        table->setFrame(ui::Rect(x, left ? -1 : navHight, kListWidth, 0));
        ui::animate(
            kListSeconds,
            [dim] {
                if (auto d = dim.lock()) d->setAlpha(0);
            },
            [dim](bool) {
                auto d = dim.lock();
                if (!d) return;
                // Runs whether or not the animation finished, since the flag is ignored; otherwise
                // the count would stay too high and the dimming would never leave.
                d->setTag(d->tag() - 1);
                if (d->tag() <= 0) {
                    d->setTag(0);
                    d->removeFromSuperview();
                }
            });
    }
    table->reloadData();
}

// Closes whichever lists are open. The show methods toggle, so the selected test is needed:
// without it a closed list would open. Called by a tap on the dimming and at each page start.
void ViewController::hiddenNavFunctionList() {
    if (auto left = leftButton(); left && left->isSelected()) showLeftNavBarTable();
    if (auto right = rightBtn(); right && right->isSelected()) showRightNavBarTable();
}

} // namespace portico
