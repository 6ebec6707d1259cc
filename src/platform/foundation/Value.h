// The dynamic value of the system (dictionaries, lists, texts, numbers, booleans, null), with the
// phone platform's conversions in one place. Any thread; a Value is not shared without a lock.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

using Value = nlohmann::json;

// Truth value: a number is true when non-zero; a text is true when, after leading blanks, an
// optional sign and zeros, it starts with Y, y, T, t or 1-9. Missing, null and other types: false.
bool boolValue(const Value& v);
bool boolValue(std::string_view text);
bool boolValue(const std::string& text); // texts and literals pick the text rules, not Value's
bool boolValue(const char* text);

// Integer: leading blanks, optional sign, decimal digits; "12abc" → 12, "abc" → 0, 5.7 → 5.
std::int64_t intValue(const Value& v);
std::int64_t intValue(std::string_view text);
std::int64_t intValue(const std::string& text);
std::int64_t intValue(const char* text);

// Float: the longest leading decimal number of a text; 0 when there is none.
double floatValue(const Value& v);
double floatValue(std::string_view text);
double floatValue(const std::string& text);
double floatValue(const char* text);

// "%@" text: 123 → "123", 1.5 → "1.5", true → "1", a text as it is, missing/null → "(null)",
// lists and dictionaries as compact JSON.
std::string describe(const Value& v);

// Dictionary access: the entry for key, or nullptr when v is not a dictionary, the key is absent
// or its value is null.
const Value* find(const Value& dict, std::string_view key);
// A value as text: a text as it is, a number or a boolean through describe(); std::nullopt otherwise
// (null, lists, dictionaries).
std::optional<std::string> textOf(const Value& v);
// The entry for key as text, by the same rule; std::nullopt when it is missing.
std::optional<std::string> textOf(const Value& dict, std::string_view key);

// JSON text from outside (a push, another program): a discarded value when the text is longer than
// maxBytes, nests lists and dictionaries deeper than maxDepth, or is not JSON. The read stops at the
// first list or dictionary past maxDepth, so no value deeper than that is ever built or copied.
Value parseBoundedJson(std::string_view text, std::size_t maxBytes, int maxDepth);
// The deepest nesting of lists and dictionaries in a JSON text (texts inside strings not counted).
int jsonNestingDepth(std::string_view text);

} // namespace portico::fnd
