// Colours from the settings' and pages' hexadecimal texts (the system's colour category): the one
// place that reads a hexadecimal colour. Any thread.
//
// Two rules, each caller using the one its screen names:
// - colorWithHexString(text, alpha): trimmed, upper-cased; 5 characters or fewer give the clear
//   colour; a leading "0X" then "#" are dropped; exactly six digits RRGGBB give the colour with the
//   alpha; any other length gives nothing (the caller keeps its default colour).
// - colorWithHexNumber(text, alpha): the inline base-16 rule: "" gives the clear colour; any other
//   text is one base-16 number read as far as it has hexadecimal digits (an optional "0x" is
//   accepted; "#..." reads as 0, black), red from bits 16-23, green 8-15, blue 0-7.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

std::optional<ui::Color> colorWithHexString(std::string_view text, float alpha);
// A settings value, read as text by fnd::textOf (anything that is no text, number or switch: "").
std::optional<ui::Color> colorWithHexString(const fnd::Value& text, float alpha);
inline std::optional<ui::Color> colorWithHexString(const std::string& text, float alpha) {
    return colorWithHexString(std::string_view(text), alpha);
}
inline std::optional<ui::Color> colorWithHexString(const char* text, float alpha) {
    return colorWithHexString(std::string_view(text ? text : ""), alpha);
}

// Eight digits AARRGGBB (alpha first); any other length the clear colour.
ui::Color colorWithHexString(std::string_view text);
ui::Color colorWithHexString(const fnd::Value& text);
inline ui::Color colorWithHexString(const std::string& text) {
    return colorWithHexString(std::string_view(text));
}
inline ui::Color colorWithHexString(const char* text) {
    return colorWithHexString(std::string_view(text ? text : ""));
}

ui::Color colorWithHexNumber(std::string_view text, double alpha = 1.0);
ui::Color colorWithHexNumber(const fnd::Value& text, double alpha = 1.0);
inline ui::Color colorWithHexNumber(const std::string& text, double alpha = 1.0) {
    return colorWithHexNumber(std::string_view(text), alpha);
}
inline ui::Color colorWithHexNumber(const char* text, double alpha = 1.0) {
    return colorWithHexNumber(std::string_view(text ? text : ""), alpha);
}

// {"R", "G", "B", "A"}: the components as numbers 0...1.
fnd::Value getRGBDictionary(const ui::Color& color);

} // namespace portico
