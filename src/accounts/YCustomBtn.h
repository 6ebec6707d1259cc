// The share panel's grid button: the icon above the title, both centred, no highlight when pressed.
// Main queue only.
#pragma once

#include "platform/ui/Button.h"

namespace portico {

class YCustomBtn : public ui::Button {
public:
    YCustomBtn();
    std::string typeName() const override { return "YCustomBtn"; }
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
};

} // namespace portico
