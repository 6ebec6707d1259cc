// What the web page screens and containers ask of the bottom tab bar they live in, without knowing
// it: the tab bar controller of the navigation shell (GXViewController) implements this, and a
// screen finds it as its tab bar controller. Main queue only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <optional>
#include <string>

namespace portico {

class TabBarHost {
public:
    virtual ~TabBarHost() = default;

    // The bar's lasting alpha (set by lasting "tabbarcolor" changes); 0 when none was set.
    virtual double tabAlpha() const = 0;
    // The drawn bar, which slides in and out and follows the page while it scrolls.
    virtual ui::ViewPtr tabBarView() = 0;
    // Slides the bar out (true) or in.
    virtual void tabBarHidden(bool hidden) = 0;
    // Lays out the copyright button again after the bar moved.
    virtual void changeCopyrightBtnFrame() = 0;

    // Gives the bar back its lasting look after a page changed its colour or alpha for itself only:
    // at a page start, or when the settings of a page are applied again.
    enum class Restore { PageStart, Reapply };
    virtual void restoreTabBar(Restore variant) = 0;

    // The number of tabs, and selecting one as if its button were tapped.
    virtual std::size_t tabCount() const = 0;
    virtual void selectTab(std::size_t index) = 0;
    // A new refresh mode for a tab.
    virtual void jsChangeTabbarWithIndex(std::size_t index, const std::string& refreshMode) = 0;

    // A page's change of one tab button ("ChangeTabbar"); unset parts stay as they are. Image names are
    // either http(s) addresses or bundle image names.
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
};

} // namespace portico
