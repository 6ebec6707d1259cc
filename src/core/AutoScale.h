// Screen-scale factors of the 375 x 667 design. Sizes of native headers and cells are given in points
// of that design and scaled by width / 375 and height / 667 on the four design heights (480, 568,
// 667 and 736 points); every other screen uses the design sizes unchanged.
//
// The application delegate computes the factors once at start-up (setCurrent); the screens read
// them with current(). Main queue only for current(); the rest any thread.
#pragma once

#include <optional>

namespace portico {

struct AutoScale {
    double w = 1.0;
    double h = 1.0;

    // The factors for a main screen of the given bounds in points.
    static AutoScale forScreen(double width, double height);

    // The factors of the run: those set at start-up, or the main screen's until then.
    static AutoScale current();
    // None: the main screen's factors again.
    static void setCurrent(std::optional<AutoScale> scale);

    // n points of the design, scaled (the design's W(n) and H(n)).
    double W(double n) const { return n * w; }
    double H(double n) const { return n * h; }
};

} // namespace portico
