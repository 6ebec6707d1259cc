/*
 * Narrows the base class's hit: the bar itself obeys canTouch, a subview its own interaction flag.
 */
#include "web/CustomNavBar.h"

namespace portico {

ui::ViewPtr CustomNavBar::hitTest(ui::Point point) {
    ui::ViewPtr hit = ui::View::hitTest(point);
    if (!hit) return nullptr;
    if (hit.get() == this) return canTouch ? hit : nullptr;
    return hit->isUserInteractionEnabled() ? hit : nullptr;
}

} // namespace portico
