/*
 * Wraps ICU's regular expressions behind UTF-8 strings. compile() stores an ICU pattern in a
 * shared, constant holder; each operation then converts its text to UTF-16, makes its own matcher
 * through matcherFor() and converts results back to UTF-8 with byte offsets. Copies of a Regex
 * share the compiled pattern but no matching state. ICU reports trouble through a status code,
 * which becomes an Error when compiling and "no match" or unchanged text when matching.
 */
#include "platform/foundation/Regex.h"

#include "platform/foundation/Log.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace portico::fnd {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Byte offset in the UTF-8 text of a UTF-16 offset in its converted form.
std::size_t byteOffset(const icu::UnicodeString& text, int32_t unit) {
    return toUtf8(text.tempSubString(0, unit)).size();
}

// The matcher refers to text without copying it, so text must outlive it; callers keep the
// converted text in a local declared before the matcher. Null means that ICU could not set the
// matcher up.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern,
                                              const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status)) return nullptr;
    matcher->setTimeLimit(Regex::kTimeLimit, status);
    if (U_FAILURE(status)) return nullptr;
    return matcher;
}

// After a failed match: logs when the cause was the time limit (neither pattern nor text, which
// may hold a settings value or a page's address).
void noteFailure(UErrorCode status) {
    if (status == U_REGEX_TIME_OUT)
        log::warn("regex", "a regular expression ran out of time and matches nothing");
}

// Needs a matcher whose last find() succeeded. For (a)|(b) on "b" the groups are "b",
// std::nullopt, "b".
RegexMatch currentMatch(icu::RegexMatcher& matcher, const icu::UnicodeString& text) {
    RegexMatch match;
    UErrorCode status = U_ZERO_ERROR;
    match.start = byteOffset(text, matcher.start(status));
    match.end = byteOffset(text, matcher.end(status));
    for (int32_t g = 0; g <= matcher.groupCount(); ++g) {
        // ICU calls do nothing once status holds a failure, so each group starts with a clean one.
        status = U_ZERO_ERROR;
        if (matcher.start(g, status) < 0 || U_FAILURE(status)) {
            match.groups.emplace_back(std::nullopt);
            continue;
        }
        match.groups.emplace_back(toUtf8(matcher.group(g, status)));
    }
    return match;
}

} // namespace

Result<Regex> Regex::compile(std::string_view pattern, Options options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    uint32_t flags = options == Options::CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(fromUtf8(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return Error{"regex", status, std::string("invalid pattern: ") + u_errorName(status)};
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    return Regex(std::move(holder));
}

bool Regex::matches(std::string_view pattern, std::string_view text) {
    // Compiles the pattern on each call; for repeated use keep a Regex and call its member
    // instead.
    auto regex = compile(pattern);
    return regex && regex->matches(text);
}

bool Regex::matches(std::string_view text) const {
    icu::UnicodeString subject = fromUtf8(text);
    auto matcher = matcherFor(*m_compiled->pattern, subject);
    if (!matcher) return false;
    UErrorCode status = U_ZERO_ERROR;
    // ICU's matches() must cover the whole text, unlike find() in firstMatch(): the pattern "a"
    // fails on "ab".
    bool result = matcher->matches(status);
    noteFailure(status);
    return U_SUCCESS(status) && result;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    icu::UnicodeString subject = fromUtf8(text);
    auto matcher = matcherFor(*m_compiled->pattern, subject);
    if (!matcher) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(status);
    noteFailure(status);
    if (!found || U_FAILURE(status)) return std::nullopt;
    return currentMatch(*matcher, subject);
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    std::vector<RegexMatch> out;
    icu::UnicodeString subject = fromUtf8(text);
    auto matcher = matcherFor(*m_compiled->pattern, subject);
    if (!matcher) return out;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status))
        out.push_back(currentMatch(*matcher, subject));
    noteFailure(status);
    // When time runs out midway, the matches found so far are dropped, so callers never get a
    // partial list.
    if (U_FAILURE(status)) out.clear();
    return out;
}

std::string Regex::replace(std::string_view text, std::string_view replacement) const {
    icu::UnicodeString subject = fromUtf8(text);
    auto matcher = matcherFor(*m_compiled->pattern, subject);
    if (!matcher) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = matcher->replaceAll(fromUtf8(replacement), status);
    noteFailure(status);
    if (U_FAILURE(status)) return std::string(text);
    return toUtf8(result);
}

} // namespace portico::fnd
