// Reading the answers of the version checks, shared by the checks and their decisions. Any thread.
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico::versioncheck {

// A value turned into text ("%@"): "" for a missing one.
inline std::string textOrEmpty(const fnd::Value& dict, std::string_view key) {
    const fnd::Value* v = fnd::find(dict, key);
    return v ? fnd::describe(*v) : std::string();
}

// An Info.plist entry as text; nothing when it is missing, a list or a dictionary.
inline std::optional<std::string> infoText(std::string_view key) {
    const fnd::Value* v = fnd::Bundle::main().objectForInfoDictionaryKey(key);
    if (!v || v->is_object() || v->is_array()) {
        return std::nullopt;
    }
    return fnd::describe(*v);
}

// The dictionary under key; an empty one when it is missing or not a dictionary.
inline fnd::Value dictionaryOf(const fnd::Value& dict, std::string_view key) {
    const fnd::Value* v = fnd::find(dict, key);
    return v && v->is_object() ? *v : fnd::Value::object();
}

} // namespace portico::versioncheck
