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

#include <cstddef>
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

    // The number of tab buttons.
    virtual std::size_t tabCount() const = 0;
    // A page's change of one tab button ("ChangeTabbar"); unset parts stay as they are. Images are
    // bundle image names (an http(s) address is not a bundle name and changes nothing here).
    struct ButtonChange {
        std::optional<std::string> title;
        std::optional<double> fontSize;
        std::optional<ui::Color> titleColor;
        std::optional<ui::Color> selectedTitleColor;
        std::optional<std::string> image;
        std::optional<std::string> selectedImage;
        std::optional<std::string> function;
    };
    virtual void changeTabButton(std::size_t index, const ButtonChange& change) = 0;

    // When the lasting look is put back: at a page start, or when a page's settings apply again.
    enum class Restore { PageStart, Reapply };
};

// Gives the bar back its lasting look after a page changed its colour or alpha for itself only
// ("tabBackgroundType" "1": the lasting colour, or the "tabBackgroundImage" picture at the lasting
// alpha; "0": the bar's own colour at the lasting alpha, then the lasting colour).
void restoreTabBar(CustomTabBar& bar, CustomTabBar::Restore variant);

// The drawn tab bar that holds the controller, or nullptr when it is in none.
std::shared_ptr<CustomTabBar> tabBarOf(const ui::ViewController& controller);

} // namespace portico
