/*
 * Fetches a setting from the store on each call and converts it to the type the caller wants,
 * keeping no copy between calls.
 */
#include "settings/SettingsReaders.h"

#include "settings/ColorHelpers.h"
#include "settings/GetPlist.h"

#include <algorithm>

namespace portico {

fnd::Value setting(std::string_view key) {
    return GetPlist::getObjectFormKey(key);
}

bool settingOn(std::string_view key) {
    return fnd::boolValue(setting(key));
}

std::int64_t settingInt(std::string_view key) {
    return fnd::intValue(setting(key));
}

std::int64_t settingCount(std::string_view key, std::int64_t most) {
    // The upper bound is raised to at least 0 because std::clamp needs ordered bounds. With most =
    // 10, 25 gives 10 and -3 gives 0; with most = -1 the result is 0.
    return std::clamp<std::int64_t>(settingInt(key), 0, std::max<std::int64_t>(most, 0));
}

double settingFloat(std::string_view key) {
    return fnd::floatValue(setting(key));
}

std::string settingText(std::string_view key) {
    return fnd::textOf(setting(key)).value_or(std::string());
}

ui::Color settingColor(std::string_view key, double alpha) {
    return colorWithHexNumber(settingText(key), alpha);
}

SettingsLookup settingsLookup() {
    return [](std::string_view key) -> std::optional<fnd::Value> {
        auto value = GetPlist::getObjectFormKey(key);
        if (value.is_null()) return std::nullopt;
        return value;
    };
}

} // namespace portico
