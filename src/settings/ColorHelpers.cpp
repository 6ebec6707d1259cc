/*
 * Reads hexadecimal colour texts by two separate routes. The colorWithHexString family cleans the
 * text with normalise, checks its length and scans it pair by pair, whereas colorWithHexNumber
 * hands the raw text to strtoull and picks bytes out of the number. The overloads for settings
 * values turn the value into text first and then follow the same route.
 */
#include "settings/ColorHelpers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace portico {

namespace {

std::string textOfValue(const fnd::Value& v) {
    return fnd::textOf(v).value_or(std::string());
}

bool isSpace(unsigned char c) {
    return std::isspace(c) || c == 0x85;
}

// Trimmed, upper-cased, without a leading "0X" and then "#"; nothing when 5 characters or fewer
// remain after trimming (the clear colour).
std::optional<std::string> normalise(std::string_view text) {
    // Works on bytes; the casts to unsigned char are needed because isspace and toupper are
    // undefined for negative values.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string s(text.substr(begin, end - begin));
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Measured before the prefix goes: "#FFF" is too short and ends here, while "#12345" passes
    // and leaves five digits for the caller to judge.
    if (s.size() <= 5) return std::nullopt;
    // "0X" goes before "#", so "0x#FF8000" loses both but "#0xFF8000" only the "#".
    if (s.rfind("0X", 0) == 0) s.erase(0, 2);
    if (s.rfind("#", 0) == 0) s.erase(0, 1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One pair scanned as a hexadecimal number: as far as it has digits, 0 when it starts with none.
int pairValue(std::string_view pair) {
    // "1G" gives 1 and "G1" gives 0, so a wrong digit darkens a component instead of rejecting the
    // colour.
    int value = 0;
    for (char c : pair) {
        int d = hexDigit(c);
        if (d < 0) break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

std::optional<ui::Color> colorWithHexString(std::string_view text, float alpha) {
    auto s = normalise(text);
    if (!s) return ui::Color::clear();
    // "#FF8000" leaves six digits and gives 255, 128 and 0 over 255.
    if (s->size() != 6) return std::nullopt;
    std::string_view v(*s);
    return ui::Color::rgba(pairValue(v.substr(0, 2)) / 255.0, pairValue(v.substr(2, 2)) / 255.0,
                           pairValue(v.substr(4, 2)) / 255.0, alpha);
}

std::optional<ui::Color> colorWithHexString(const fnd::Value& text, float alpha) {
    return colorWithHexString(std::string_view(textOfValue(text)), alpha);
}

ui::Color colorWithHexString(std::string_view text) {
    auto s = normalise(text);
    if (!s || s->size() != 8) return ui::Color::clear();
    std::string_view v(*s);
    // "#80FF0000" gives red 1 and alpha 128 / 255, since the first pair is the alpha.
    return ui::Color::rgba(pairValue(v.substr(2, 2)) / 255.0, pairValue(v.substr(4, 2)) / 255.0,
                           pairValue(v.substr(6, 2)) / 255.0, pairValue(v.substr(0, 2)) / 255.0);
}

ui::Color colorWithHexString(const fnd::Value& text) {
    return colorWithHexString(textOfValue(text));
}

ui::Color colorWithHexNumber(std::string_view text, double alpha) {
    if (text.empty()) return ui::Color::clear();
    // strtoull needs a terminated string, which a string_view does not promise.
    std::string s(text);
    errno = 0;
    unsigned long long value = std::strtoull(s.c_str(), nullptr, 16);
    // Only the low 24 bits count: "80FF0000" gives pure red with the alpha from the argument, not
    // from the digits.
    return ui::Color::rgba(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                           (value & 0xFF) / 255.0, alpha);
}

ui::Color colorWithHexNumber(const fnd::Value& text, double alpha) {
    return colorWithHexNumber(std::string_view(textOfValue(text)), alpha);
}

fnd::Value getRGBDictionary(const ui::Color& color) {
    return fnd::Value{{"R", color.red}, {"G", color.green}, {"B", color.blue}, {"A", color.alpha}};
}

} // namespace portico
