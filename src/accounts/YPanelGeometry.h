// The share panel's measures, from the main screen's size (portrait when narrower than high), the
// host's bounds and the item count. Pure; any thread.
#pragma once

#include "platform/ui/Geometry.h"

namespace portico::YPanelGeometry {

bool isPortrait(ui::Size screen);
// The cancel bar: 50 (portrait) or 70 (landscape) design points of the screen's height.
double barHeight(ui::Size screen);
// The grid: 0.16 of the host's height times 1 or 2 rows (portrait), 2.5 or 3.5 (landscape); 0 for
// no items or more than two rows.
double gridHeight(ui::Size screen, double hostHeight, int count);
// The grid's frame in the host: above the bar, full width; empty when it shows nothing.
ui::Rect gridFrame(ui::Size screen, ui::Rect host, int count);
// The frame of button i of count in a grid of that width and height: four columns, one row for up
// to four items, two of half the height for more; the second page lies one screen width to the
// right.
ui::Rect cellFrame(int index, int count, double gridWidth, double gridHeight, bool isMore, ui::Size screen);
// The icon and title rectangles inside a cell of size w × h.
ui::Rect imageRect(ui::Size screen, ui::Size cell);
ui::Rect titleRect(ui::Size screen, ui::Size cell);
// The title's font size: 9 design points of the screen's width.
double titleFontSize(ui::Size screen);

} // namespace portico::YPanelGeometry
