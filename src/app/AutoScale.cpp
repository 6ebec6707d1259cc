/*
 * Computes width and height factors relative to a 375 by 667 screen.
 */
#include "app/AutoScale.h"

namespace portico {

AutoScale AutoScale::forScreen(double width, double height) {
    AutoScale scale;
    if (height == 480 || height == 568 || height == 667 || height == 736) {
        scale.w = width / 375.0;
        scale.h = height / 667.0;
    }
    // Any other height, such as 812, leaves the factors at their defaults.
    return scale;
}

} // namespace portico
