// Regular expressions in ICU's dialect (the one the system's patterns were written for). A Regex
// is immutable and may be used from any thread. Offsets are byte offsets into the UTF-8 text.
//
// Patterns come from the settings and texts from pages, so every match has a time limit: a match
// that needs more than kTimeLimit steps of ICU's engine (a fraction of a second) is abandoned, it
// matches nothing (replace() leaves the text as it was) and a line is logged.
#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico::fnd {

struct RegexMatch {
    std::size_t start = 0; // bytes
    std::size_t end = 0;
    // groups[0] is the whole match; a group that took no part is std::nullopt.
    std::vector<std::optional<std::string>> groups;
};

class Regex {
public:
    // ICU's unit: one step is some thousands of the engine's operations, about a millisecond.
    static constexpr int32_t kTimeLimit = 200;

    enum class Options { None = 0, CaseInsensitive = 1 };

    // An invalid pattern gives an error (domain "regex"), never an exception.
    static Result<Regex> compile(std::string_view pattern, Options options = Options::None);
    // The whole text matches the pattern (like "SELF MATCHES"); false for an invalid pattern.
    static bool matches(std::string_view pattern, std::string_view text);

    bool matches(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    // Every match replaced by the template ("$1" names a group, "\\$" a dollar sign).
    std::string replace(std::string_view text, std::string_view replacement) const;

    struct Compiled;

private:
    explicit Regex(std::shared_ptr<const Compiled> compiled) : m_compiled(std::move(compiled)) {}
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace portico::fnd
