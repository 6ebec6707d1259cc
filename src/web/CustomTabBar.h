// What the web page screens and containers may ask of the drawn tab bar (the tab bar controller of
// the navigation shell, GXViewController), without knowing it: a screen inside a tab finds it as its
// tab bar controller and casts to this interface (tabBarOf below).
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace portico {

class CustomTabBar {
public:
    virtual ~CustomTabBar() = default;

    // The bar: tab button i is subview i, the bar line (tag 1000) follows them.
    virtual ui::ViewPtr tabBarView() const = 0;
    // Slides the bar out of view or back.
    virtual void tabBarHidden(bool hide) = 0;
    // As a tap on tab button `index`; an index that names no tab button does nothing.
    virtual void selectedIndex(std::int64_t index) = 0;
    // The refresh mode the next "TabBarClick" of the tab carries; an index that names no tab does
    // nothing.
    virtual void jsChangeTabbarWithIndex(std::int64_t index, const std::string& refreshMode) = 0;
    // Puts the copyright button 20 points above the bar (after the bar moved).
    virtual void changeCopyrightBtnFrame() = 0;

    // The lasting look the web container puts back when a page changed it for itself only.
    virtual float tabAlpha() const = 0;
    virtual void setTabAlpha(float alpha) = 0;
    virtual std::optional<ui::Color> tabForeverColor() const = 0;
    virtual void setTabForeverColor(std::optional<ui::Color> color) = 0;
    virtual bool changeTabbarColor() const = 0;
    virtual void setChangeTabbarColor(bool changed) = 0;
    virtual bool changeTabbarAlpha() const = 0;
    virtual void setChangeTabbarAlpha(bool changed) = 0;
    // The image redrawn at the alpha (multiply blend, at the screen's scale).
    virtual ui::ImagePtr imageChangeAlpha(double alpha, const ui::ImagePtr& image) const = 0;
};

// The drawn tab bar that holds the controller, or nullptr when it is in none.
std::shared_ptr<CustomTabBar> tabBarOf(const ui::ViewController& controller);

} // namespace portico
