// An RGBA colour with float components in 0...1, as the phone toolkit keeps them. Values only; any
// thread. Parsing the design's hexadecimal colour texts is done on top of this by the settings code.
#pragma once

#include <cstdint>
#include <string>

namespace portico::ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0; // a default Color is clear

    static Color rgba(double r, double g, double b, double a = 1.0);
    // Components in 255ths, alpha 0...1.
    static Color rgb255(int r, int g, int b, double a = 1.0);
    static Color white(double w, double a = 1.0);
    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color systemBlue() { return {0, 122.0 / 255, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }
    // 0xRRGGBBAA with each component rounded to 255ths.
    std::uint32_t rgba8() const;
    // "#RRGGBBAA", for tree dumps and logs.
    std::string hexString() const;

    bool operator==(const Color&) const = default;
};

} // namespace portico::ui
