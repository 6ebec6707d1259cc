// Where the Painter can put paint for a view and its subtree, so a view drawn at partial alpha
// needs a compositing group only that large instead of the whole canvas. Main queue only.
#pragma once

#include "platform/ui/View.h"

#include <optional>

namespace portico::ui {

// A rectangle in the view's bounds coordinates that holds every pixel drawTree may touch for the
// view (shadow, content, border, subviews), with a margin for antialiasing; nothing when some
// content in the subtree is not bounded (text views, indicators, bar shadow images).
std::optional<Rect> inkBounds(const View& view);

} // namespace portico::ui
