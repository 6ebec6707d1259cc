// The per-page settings list ("PreloadSetting" of the bundle, a list of dictionaries): which entry
// holds for a page. An entry's "Url" is a regular expression in which every "?" stands for itself
// and blanks are left out; it must match the whole address. An entry that is not a dictionary,
// has no text "Url" or holds a pattern that is not a valid expression matches nothing. The list
// comes from the customer's bundle: anything of another type is passed over, never trusted.
//
// Pure; any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

class PreloadSetting {
public:
    PreloadSetting() = delete;

    // The expression an entry's "Url" stands for.
    static std::string patternOf(std::string_view url);
    static bool entryMatches(const fnd::Value& entry, std::string_view address);
    // The first / the last entry of the list that matches the address.
    static std::optional<fnd::Value> firstMatch(const fnd::Value& list, std::string_view address);
    static std::optional<fnd::Value> lastMatch(const fnd::Value& list, std::string_view address);
    // A value of an entry as text: a text as it is, a number or a switch by its text, else "".
    static std::string text(const fnd::Value& entry, std::string_view key);
};

} // namespace portico
