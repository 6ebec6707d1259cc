// The container's reads of the settings store, at the moment of use. Main queue.
#pragma once

#include "app/GetPlist.h"
#include "bridge/BridgeSettings.h"

#include <string>

namespace portico {

inline fnd::Value setting(const char* key) {
    return GetPlist::getObjectFormKey(key);
}
inline bool settingOn(const char* key) {
    return fnd::boolValue(setting(key));
}
inline std::string settingText(const char* key) {
    auto value = setting(key);
    return value.is_string() ? value.get<std::string>()
                             : (value.is_number() ? fnd::describe(value) : std::string());
}

} // namespace portico
