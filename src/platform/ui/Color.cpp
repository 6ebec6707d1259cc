/*
 * Builds colours whose components are clamped into 0...1 and packs them into 32 bits; the hex text
 * prints that packed value, so both round alike.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::ui {

namespace {
// NaN is tested first because std::clamp would hand it back unchanged.
double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}
// Rounds to nearest: 0.5 becomes 127.5, then 128.
std::uint32_t to255(double v) {
    return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255));
}
} // namespace

Color Color::rgba(double r, double g, double b, double a) {
    return {clamp01(r), clamp01(g), clamp01(b), clamp01(a)};
}

Color Color::rgb255(int r, int g, int b, double a) {
    return rgba(r / 255.0, g / 255.0, b / 255.0, a);
}

Color Color::white(double w, double a) {
    return rgba(w, w, w, a);
}

std::uint32_t Color::rgba8() const {
    return to255(red) << 24 | to255(green) << 16 | to255(blue) << 8 | to255(alpha);
}

std::string Color::hexString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(rgba8()));
    return buf;
}

} // namespace portico::ui
