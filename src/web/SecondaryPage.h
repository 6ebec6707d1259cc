// The secondary web page ("qrcode", QRCodeResultController) as the navigation shell opens it: a
// page made for a start address and a title with the bar colours of the opener. The page itself
// plugs its maker in here at start-up; until one is plugged, asking for a page logs a line and
// gives nothing.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>

namespace portico {

struct SecondaryPageRequest {
    std::string beginUrl;
    std::string title;
    ui::Color titleColor = ui::Color::black();
    // The bar's colour ("navBgColor"); none leaves the page's own.
    std::optional<ui::Color> navBgColor;
    // A picture for the bar's background ("navBackgroundType" "1"), already drawn at its alpha.
    ui::ImagePtr navBackgroundImage;
    // The bar in its close style ("showNavView": the privacy statement's clauses).
    bool showNavView = false;
};

class SecondaryPage {
public:
    using Maker = std::function<ui::ViewControllerPtr(const SecondaryPageRequest&)>;

    // Installs the maker (an empty one removes it).
    static void setMaker(Maker maker);
    static bool plugged();
    // A new page for the request; nullptr while no maker is plugged.
    static ui::ViewControllerPtr make(const SecondaryPageRequest& request);
    // The request with the bar colours of the settings, as every opener gives them:
    // - "is_nav_menu" on: "navBackgroundType" "1" the picture "navBackgroundImageiOS" at the alpha
    //   "NavBarAlpha", "0" the colour "NavBarBgColor" at that alpha (clear when empty);
    // - "is_nav_menu" off: the colour "StatusBarColor" at that alpha;
    // - the title colour "NavBarTitleColor", opaque (clear when empty).
    static SecondaryPageRequest requestWithSettings(const std::string& url, const std::string& title);
};

namespace testing {
void resetSecondaryPage();
} // namespace testing

} // namespace portico
