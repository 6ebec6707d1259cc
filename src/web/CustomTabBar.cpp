/*
 * Undoes a page's temporary look of the tab bar, driven by two flags that are each cleared once
 * handled. The alpha step runs first, so the colour step has the last word on the background.
 */
#include "web/CustomTabBar.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBarController.h"
#include "settings/SettingsReaders.h"

namespace portico {

std::shared_ptr<CustomTabBar> tabBarOf(const ui::ViewController& controller) {
    return std::dynamic_pointer_cast<CustomTabBar>(controller.tabBarController());
}

void restoreTabBar(CustomTabBar& tabs, CustomTabBar::Restore variant) {
    auto bar = tabs.tabBarView();
    if (!bar) return;
    const std::string type = settingText("tabBackgroundType");
    // Returns with both flags still set, so the restore stays pending for a later call.
    if (type != "1" && type != "0") return;
    const auto lasting = tabs.tabForeverColor();
    // A bar that is not an image view only turns clear; no picture is loaded for it.
    auto backgroundImage = [&] {
        bar->setBackgroundColor(ui::Color::clear());
        if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(bar))
            picture->setImage(
                tabs.imageChangeAlpha(tabs.tabAlpha(), imageNamed(settingText("tabBackgroundImage"))));
    };
    if (tabs.changeTabbarAlpha()) {
        // The variant matters only here: with a lasting colour, PageStart resets the background
        // and Reapply sets the view's alpha instead.
        if (type == "1") {
            if (lasting && variant == CustomTabBar::Restore::PageStart)
                bar->setBackgroundColor(*lasting);
            else if (lasting)
                bar->setAlpha(tabs.tabAlpha());
            else
                backgroundImage();
        } else {
            const ui::Color current = bar->backgroundColor();
            bar->setBackgroundColor(ui::Color{current.red, current.green, current.blue, tabs.tabAlpha()});
        }
        tabs.setChangeTabbarAlpha(false);
    }
    if (tabs.changeTabbarColor()) {
        if (type == "1" && !lasting)
            backgroundImage();
        else if (lasting)
            bar->setBackgroundColor(*lasting);
        tabs.setChangeTabbarColor(false);
    }
}

} // namespace portico
