// Screen-scale factors of the 375 x 667 design. Sizes of native headers and cells are given in points
// of that design and scaled by width / 375 and height / 667 on the four design heights (480, 568,
// 667 and 736 points); every other screen uses the design sizes unchanged.
//
// Values only; any thread.
#pragma once

namespace portico {

struct AutoScale {
    double w = 1.0;
    double h = 1.0;

    // The factors for a main screen of the given bounds in points.
    static AutoScale forScreen(double width, double height);
};

} // namespace portico
