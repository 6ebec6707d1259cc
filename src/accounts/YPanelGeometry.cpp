/*
 * Computes the panel's layout from sizes alone, with lengths scaled from a 375 × 667 design.
 * gridFrame stacks the grid on the bar, cellFrame divides it, and imageRect and titleRect split a
 * cell. The last two repeat the same icon and title heights and must change together, or the title
 * would overlap the icon or drift from it.
 */
#include "accounts/YPanelGeometry.h"

#include <cmath>

namespace portico::YPanelGeometry {

namespace {
constexpr double kDesignWidth = 375;
constexpr double kDesignHeight = 667;
} // namespace

bool isPortrait(ui::Size screen) {
    return screen.width < screen.height;
}

double barHeight(ui::Size screen) {
    return (isPortrait(screen) ? 50 : 70) * screen.height / kDesignHeight;
}

double gridHeight(ui::Size screen, double hostHeight, int count) {
    // Divided as a real number so that it rounds up: 4 items make one row, 5 make two.
    const int rows = static_cast<int>(std::ceil(count / 4.0));
    if (rows != 1 && rows != 2) return 0;
    const double k = isPortrait(screen) ? (rows == 1 ? 1 : 2) : (rows == 1 ? 2.5 : 3.5);
    return 0.16 * hostHeight * k;
}

ui::Rect gridFrame(ui::Size screen, ui::Rect host, int count) {
    const double g = gridHeight(screen, host.height(), count);
    if (g <= 0) return {};
    return ui::Rect{0, host.height() - barHeight(screen) - g, host.width(), g};
}

ui::Rect cellFrame(int index, int count, double gridWidth, double gridHeight, bool isMore, ui::Size screen) {
    const double w = gridWidth / 4;
    const double h = count <= 4 ? gridHeight : gridHeight / 2;
    // Index 5 of 8 with cells 93.75 wide lands in column 1 of row 1, at x 93.75.
    const double x = (index % 4) * w + (isMore ? screen.width : 0);
    return ui::Rect{x, (index / 4) * h, w, h};
}

ui::Rect imageRect(ui::Size screen, ui::Size cell) {
    const double a = (isPortrait(screen) ? 65 : 96) * screen.height / kDesignHeight;
    const double t = 15 * screen.width / kDesignWidth;
    // Icon and title are centred as one block: 65 + 15 in a cell 106.72 high leaves 13.36 above.
    return ui::Rect{0, (cell.height - a - t) / 2, cell.width, a};
}

ui::Rect titleRect(ui::Size screen, ui::Size cell) {
    const double a = (isPortrait(screen) ? 65 : 96) * screen.height / kDesignHeight;
    const double t = 15 * screen.width / kDesignWidth;
    return ui::Rect{0, (cell.height - a - t) / 2 + a, cell.width, t};
}

double titleFontSize(ui::Size screen) {
    return 9 * screen.width / kDesignWidth;
}

} // namespace portico::YPanelGeometry
