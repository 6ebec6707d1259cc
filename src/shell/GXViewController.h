// The bottom tab bar controller, as far as the start-up, the web page screen and the link router
// use it: the tab models from the settings' "Tabbar" list in tab order (addresses cut of one
// trailing "/"), and one page per tab, each the root of its own navigation controller
// (`RootNavigationContoller`, bar hidden) in tab order. Web tabs hold a web page screen at the tab's
// address; tabs whose address a native-page pattern takes hold that native page. The drawn bar with
// its function buttons and pop-up menus comes with the full navigation shell; until then the
// toolkit's own tab bar shows the tab titles.
//
// Main queue only.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <memory>
#include <string>
#include <vector>

namespace portico {

// One tab of the tab bar, from the settings' "Tabbar" list.
struct ButtonDataModel {
    std::string btn_txt;
    std::string btn_url;
    std::string btn_nav_title;
    std::string btn_function;
    std::string refreshMode = "0";
    bool isWeb = true;
};

class RootNavigationContoller : public ui::NavigationController {
public:
    std::string typeName() const override { return "RootNavigationContoller"; }
};

class GXViewController : public ui::TabBarController {
public:
    GXViewController();
    std::string typeName() const override { return "GXViewController"; }

    std::vector<ButtonDataModel> bottomItems;

    // The tab models of a "Tabbar" list.
    static std::vector<ButtonDataModel> itemsFromSettings(const fnd::Value& tabbar);

    void viewDidLoad() override;
};

} // namespace portico
