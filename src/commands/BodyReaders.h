// Reading the keys of a command's body the way the phone platform read them: a missing (or null)
// key reads as false, 0 or the empty text; and numbers as the phone formatted them for answers.
// Any thread (pure).
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace portico::commands {

inline bool has(const fnd::Value& body, std::string_view key) {
    return fnd::find(body, key) != nullptr;
}
inline bool truthOf(const fnd::Value& body, std::string_view key) {
    const fnd::Value* value = fnd::find(body, key);
    return value && fnd::boolValue(*value);
}
inline std::int64_t intOf(const fnd::Value& body, std::string_view key) {
    const fnd::Value* value = fnd::find(body, key);
    return value ? fnd::intValue(*value) : 0;
}
inline double numberOf(const fnd::Value& body, std::string_view key) {
    const fnd::Value* value = fnd::find(body, key);
    return value ? fnd::floatValue(*value) : 0;
}
// A text as it is, a number or a switch as its "%@" text; "" for anything else.
inline std::string textOf(const fnd::Value& body, std::string_view key) {
    return fnd::textOf(body, key).value_or("");
}
// A switch that counts as true when the key is missing.
inline bool truthOrTrue(const fnd::Value& body, std::string_view key) {
    return !has(body, key) || truthOf(body, key);
}

// A number as the phone's "%f" formats it (six decimals).
inline std::string textF(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

} // namespace portico::commands
