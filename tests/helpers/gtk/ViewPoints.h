// Where a view of the headless layer lies in its window, for tests that point at it.
#pragma once

#include "platform/ui/View.h"

namespace portico::testing {

// The centre of the view, in the window's points.
inline ui::Point centreInWindow(const ui::ViewPtr& view) {
    const ui::Rect r = view->convertRectTo(view->bounds(), nullptr);
    return {r.midX(), r.midY()};
}

} // namespace portico::testing
