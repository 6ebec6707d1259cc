// The bar and button changes that pages (through the bridge) and per-page settings ask of the screen
// that shows the web page container. Every operation is optional: each returns true when the
// receiver carries it out, and the defaults return false ("not implemented"), which is how the
// container knows to skip what depends on it.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace portico {

class PWKJSDelegate {
public:
    virtual ~PWKJSDelegate() = default;

    // Hide (true) or show the bottom tab bar / the navigation bar; the non-parametric forms toggle.
    virtual bool jsHiddenTabbar(bool hidden) { return (void)hidden, false; }
    virtual bool jsHiddenTabbarNonParametric() { return false; }
    virtual bool jsHiddenNavBar(bool hidden) { return (void)hidden, false; }
    virtual bool jsHiddenNavBarNonParametric() { return false; }
    // Open (true) or close the side menu.
    virtual bool jsShowLeftView(bool show) { return (void)show, false; }
    // The left / right navigation button's function code and image; forever keeps it for later pages.
    virtual bool jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {
        return (void)fun, (void)btnImageUrl, (void)forever, false;
    }
    virtual bool jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {
        return (void)fun, (void)btnImageUrl, (void)forever, false;
    }
    // Colour the navigation bar; forever keeps it for later pages.
    virtual bool jsChangeNabbarColor(const ui::Color& color, bool forever) {
        return (void)color, (void)forever, false;
    }
    // Change one tab button.
    virtual bool jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                        const std::string& defaultColor, const std::string& selectedColor,
                                        std::int64_t num, const std::string& imageDefault,
                                        const std::string& imageSelect, const std::string& url,
                                        const std::string& function, const std::string& refreshMode,
                                        const std::string& navTitle, std::int64_t selectId,
                                        const std::string& style) {
        (void)title, (void)font, (void)defaultColor, (void)selectedColor, (void)num, (void)imageDefault;
        (void)imageSelect, (void)url, (void)function, (void)refreshMode, (void)navTitle, (void)selectId;
        (void)style;
        return false;
    }
    // Hide the tab bar / the navigation bar for all pages.
    virtual bool jscontrolTabbarForeverHidden() { return false; }
    virtual bool jscontrolNavbarForeverHidden() { return false; }
    // Colour the navigation bar with that alpha.
    virtual bool jsChangeNavbarAlpha(const ui::Color& color, double alpha) {
        return (void)color, (void)alpha, false;
    }
    virtual bool jsChangeTabbarAlpha(double alpha) { return (void)alpha, false; }
    // The navigation title and its colour (std::nullopt: the colour stays).
    virtual bool jsChangeNavbarString(const std::string& title, const std::optional<ui::Color>& color) {
        return (void)title, (void)color, false;
    }
    // Colour the line under the navigation bar.
    virtual bool jsChangeBeforeLineNavcolor(const std::string& color, double alpha) {
        return (void)color, (void)alpha, false;
    }
    // Declared by the design; nothing sends it.
    virtual bool jsHiddenStatusBar(const fnd::Value& value) { return (void)value, false; }
    // Hide the tab bar / the navigation bar while the page scrolls.
    virtual bool jsSlideHideTab(bool hide) { return (void)hide, false; }
    virtual bool jsSlideHideNav(bool hide) { return (void)hide, false; }
};

} // namespace portico
