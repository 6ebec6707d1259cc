// The bar and button changes a page asks of the screen that shows its container (the screen's bar
// receiver). Each answers true when the screen carried it out and false when the screen has no such
// operation; a command then skips what depends on it.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace portico {

// One tab button's new look and action ("ChangeTabbar"); texts as the page sent them.
struct TabButtonChange {
    std::string title;
    std::string font;
    std::string defaultColor;
    std::string selectedColor;
    std::int64_t num = 0;
    std::string imageDefault;
    std::string imageSelect;
    std::string url;
    std::string function;
    std::string refreshMode;
    std::string navTitle;
    std::int64_t selectId = 0;
    std::string style;
};

class BridgePageBars {
public:
    virtual ~BridgePageBars() = default;

    virtual bool jsHiddenTabbar(bool hidden) = 0;
    virtual bool jsHiddenTabbarNonParametric() = 0;
    virtual bool jsHiddenNavBar(bool hidden) = 0;
    virtual bool jsHiddenNavBarNonParametric() = 0;
    virtual bool jsShowLeftView(bool show) = 0;
    virtual bool jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                     bool forever) = 0;
    virtual bool jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl,
                                      bool forever) = 0;
    virtual bool jsChangeNabbarColor(const ui::Color& color, bool forever) = 0;
    virtual bool jsChangeTabbarBtnTitle(const TabButtonChange& change) = 0;
    virtual bool jscontrolTabbarForeverHidden() = 0;
    virtual bool jscontrolNavbarForeverHidden() = 0;
    virtual bool jsChangeNavbarAlpha(const ui::Color& color, double alpha) = 0;
    virtual bool jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) = 0;
    virtual bool jsSlideHideTab(bool hide) = 0;
    virtual bool jsSlideHideNav(bool hide) = 0;
};

} // namespace portico
