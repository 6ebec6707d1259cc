/*
 * Connects the bridge to the settings store: a null value is reported as absent, and current()
 * builds the origin policy from that same lookup.
 */
#include "bridge/BridgeSettings.h"

#include "app/GetPlist.h"

namespace portico {

SettingsLookup bridgeSettings() {
    return [](std::string_view key) -> std::optional<fnd::Value> {
        auto value = GetPlist::getObjectFormKey(key);
        if (value.is_null()) return std::nullopt;
        return value;
    };
}

BridgeOriginPolicy BridgeOriginPolicy::current() {
    return fromSettings(bridgeSettings());
}

} // namespace portico
