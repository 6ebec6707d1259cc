// The navigation bar view of the web page screen. While `canTouch` is off the bar itself lets
// touches through to the page under it; its subviews (the buttons) still take touches while they
// themselves do.
//
// Main queue only.
#pragma once

#include "platform/ui/View.h"

namespace portico {

class CustomNavBar : public ui::View {
public:
    using ui::View::View;
    std::string typeName() const override { return "CustomNavBar"; }

    bool canTouch = true;

    ui::ViewPtr hitTest(ui::Point point) override;
};

} // namespace portico
