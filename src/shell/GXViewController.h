// The bottom tab bar controller, as far as the start-up and the link router use it: the tab models
// in tab order, each with its address already cut of one trailing "/".
//
// Main queue only.
#pragma once

#include <string>
#include <vector>

namespace portico {

// One tab of the tab bar, from the settings' "Tabbar" list.
struct ButtonDataModel {
    std::string btn_url;
    std::string btn_nav_title;
    std::string function;
};

class GXViewController {
public:
    virtual ~GXViewController() = default;

    std::vector<ButtonDataModel> bottomItems;
};

} // namespace portico
