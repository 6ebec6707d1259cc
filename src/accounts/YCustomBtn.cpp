/*
 * Places the icon and the title through YPanelGeometry from the content's size alone, ignoring its
 * origin, so that the title starts where the icon ends.
 */
#include "accounts/YCustomBtn.h"

#include "accounts/YPanelGeometry.h"
#include "platform/ui/Screen.h"

namespace portico {

YCustomBtn::YCustomBtn() {
    adjustsImageWhenHighlighted = false;
}

ui::Rect YCustomBtn::imageRectForContentRect(const ui::Rect& contentRect) const {
    return YPanelGeometry::imageRect(ui::Screen::mainScreen().bounds().size, contentRect.size);
}

ui::Rect YCustomBtn::titleRectForContentRect(const ui::Rect& contentRect) const {
    return YPanelGeometry::titleRect(ui::Screen::mainScreen().bounds().size, contentRect.size);
}

} // namespace portico
