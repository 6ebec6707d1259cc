/*
 * Builds a text from a version and a size, and recognises it by reading both numbers from its head
 * and regenerating the whole for comparison.
 */
#include "FileKind.h"

#include <charconv>

namespace portico::crashsafe {

namespace {

constexpr std::string_view kPrefix = "portico crash-safe version ";

// Takes the leading digits off text, so the caller continues behind them; without digits, or on
// overflow, text stays unchanged.
std::optional<std::uint64_t> number(std::string_view& text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::string versionText(std::uint64_t version, std::size_t size) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The size is part of the text, so that a cut-off copy is never mistaken for a whole one.
    std::string text = std::string(kPrefix) + std::to_string(version) + " of " + std::to_string(size) + ";";
    // The + 1 keeps version 0 from a zero state, which xorshift never leaves.
    std::uint64_t state = version * 0x9E3779B97F4A7C15ull + 1;
    // A header already longer than size is returned uncut, and versionOf refuses it.
    while (text.size() < size) {
        state ^= state << 13; // xorshift: cheap, and different for every version
        state ^= state >> 7;
        state ^= state << 17;
        text += kAlphabet[state % 36];
    }
    return text;
}

std::optional<std::uint64_t> versionOf(std::string_view text) {
    std::string_view rest = text;
    if (!rest.starts_with(kPrefix)) return std::nullopt;
    rest.remove_prefix(kPrefix.size());
    const auto version = number(rest);
    if (!version || !rest.starts_with(" of ")) return std::nullopt;
    rest.remove_prefix(4);
    const auto size = number(rest);
    // Comparing lengths first spares regenerating for a cut-off copy; the full comparison also
    // refuses a version written 007, which number reads as 7.
    if (!size || *size != text.size() || text != versionText(*version, text.size())) return std::nullopt;
    return version;
}

} // namespace portico::crashsafe
