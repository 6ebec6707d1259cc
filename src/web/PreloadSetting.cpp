/*
 * Finds the settings entry for a page address by turning each entry's "Url" into a regular
 * expression and testing the address against it. firstMatch and lastMatch differ only in which of
 * several matching entries wins; both return a copy, or nothing when the list is not an array.
 */
#include "web/PreloadSetting.h"

#include "platform/foundation/Regex.h"

namespace portico {

std::string PreloadSetting::patternOf(std::string_view url) {
    std::string pattern;
    pattern.reserve(url.size() + 4);
    for (char c : url) {
        if (c == ' ') continue;
        // An unescaped "?" would make the character before it optional: "/a ?id=1" becomes
        // "/a\?id=1".
        if (c == '?') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

bool PreloadSetting::entryMatches(const fnd::Value& entry, std::string_view address) {
    if (!entry.is_object()) return false;
    const auto it = entry.find("Url");
    if (it == entry.end() || !it->is_string()) return false;
    return fnd::Regex::matches(patternOf(it->get<std::string>()), address);
}

std::optional<fnd::Value> PreloadSetting::firstMatch(const fnd::Value& list, std::string_view address) {
    if (!list.is_array()) return std::nullopt;
    for (const auto& entry : list)
        if (entryMatches(entry, address)) return entry;
    return std::nullopt;
}

std::optional<fnd::Value> PreloadSetting::lastMatch(const fnd::Value& list, std::string_view address) {
    if (!list.is_array()) return std::nullopt;
    // Later matches overwrite earlier ones, so the list is walked to its end.
    std::optional<fnd::Value> found;
    for (const auto& entry : list)
        if (entryMatches(entry, address)) found = entry;
    return found;
}

std::string PreloadSetting::text(const fnd::Value& entry, std::string_view key) {
    return fnd::textOf(entry, key).value_or("");
}

} // namespace portico
