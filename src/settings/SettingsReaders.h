// The readers of the settings store: every subsystem reads a setting through one of these at the
// moment it needs it, so the whole system follows the same conversions, the phone platform's ones
// (platform/foundation/Value.h):
//
//   setting(key)             the raw value; null when the key is missing or no store could be loaded
//   settingOn(key)           a switch: fnd::boolValue — a number is on when non-zero, a text when it
//                            starts (after blanks, a sign and zeros) with Y, y, T, t or 1-9
//   settingInt(key)          an integer: fnd::intValue — "12abc" is 12, 5.7 is 5, anything else 0
//   settingCount(key, most)  a count or a number of seconds: settingInt held within 0...most, so
//                            that no customer's number wraps around or makes a wait that never ends
//   settingFloat(key)        a number: fnd::floatValue — the longest leading decimal number, else 0
//   settingText(key)         a text: fnd::textOf — a text as it is, a number or a switch as its "%@"
//                            text ("12", "1.5", "1"); anything else (missing, null, a list, a
//                            dictionary) is ""
//   settingColor(key, alpha) a colour: the text above read by colorWithHexNumber — "" is the clear
//                            colour, "FF0000" is red
//
// Threads: any (as the store).
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

fnd::Value setting(std::string_view key);
bool settingOn(std::string_view key);
std::int64_t settingInt(std::string_view key);
std::int64_t settingCount(std::string_view key, std::int64_t most);
double settingFloat(std::string_view key);
std::string settingText(std::string_view key);
ui::Color settingColor(std::string_view key, double alpha = 1.0);

// Reads one settings value; std::nullopt when the key is missing or holds null. Code that decides
// from settings takes one of these, so that tests can hand in their own.
using SettingsLookup = std::function<std::optional<fnd::Value>(std::string_view key)>;

// A lookup that asks the settings store for each key, at the moment of use.
SettingsLookup settingsLookup();

} // namespace portico
