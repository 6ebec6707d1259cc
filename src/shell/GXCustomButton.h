// A tab button of the drawn tab bar: its image above its title, the function code a tap acts on
// ("indexUrl" for a page tab) and the image's size (24 × 24 in the bar). Its tag is the tab's index.
//
// Main queue only.
#pragma once

#include "platform/ui/Button.h"

#include <string>

namespace portico {

class GXCustomButton : public ui::Button {
public:
    GXCustomButton() : ui::Button(ui::ButtonType::Custom) {}
    std::string typeName() const override { return "GXCustomButton"; }

    std::string function;
    ui::Size imageSize;

    // With an image size: that size, centred in the upper 60 % of the button when there is a title
    // (in the whole button without one). Without: 24 × 24 (30 × 30 without a title) a little below
    // the middle.
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    // Under the image (from 60 % of the height plus one point down), or the whole content rectangle
    // when the button has no image for its state.
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};

} // namespace portico
