/*
 * Converts between UTF-16 positions and byte offsets of UTF-8 strings by walking the text from its
 * start, one character at a time. step gives the size of a character in both measures, and the
 * functions below add those sizes up. Both index conversions round down to a character's start, so
 * the slices cut for substringUtf16 and replaceUtf16 do not split a character.
 */
#include "platform/ui/TextRange.h"

#include "platform/foundation/Utf8.h"

#include <algorithm>

namespace portico::ui {

namespace {
// Length in bytes and in UTF-16 units of the character starting at text[i] (an ill-formed byte is
// one U+FFFD: one byte, one unit).
void step(const std::string& text, std::size_t i, std::size_t& bytes, std::size_t& units) {
    const fnd::Utf8Char c = fnd::decodeUTF8(text, i);
    bytes = c.length;
    units = c.codePoint >= 0x10000 ? 2 : 1;
}
} // namespace

std::size_t utf16Length(const std::string& text) {
    std::size_t i = 0, units = 0;
    while (i < text.size()) {
        std::size_t b, u;
        step(text, i, b, u);
        i += b;
        units += u;
    }
    return units;
}

std::size_t utf8OffsetOfUtf16(const std::string& text, std::size_t index) {
    std::size_t i = 0, units = 0;
    while (i < text.size() && units < index) {
        std::size_t b, u;
        step(text, i, b, u);
        // For "a" followed by an emoji and index 2, units is 1 and the pair would make it 3, so
        // the result is byte 1.
        if (units + u > index) break; // inside a surrogate pair: stay at its start
        i += b;
        units += u;
    }
    return i;
}

std::size_t utf16IndexOfUtf8(const std::string& text, std::size_t offset) {
    std::size_t i = 0, units = 0;
    while (i < text.size()) {
        std::size_t b, u;
        step(text, i, b, u);
        if (i + b > offset) break;
        i += b;
        units += u;
    }
    return units;
}

std::string substringUtf16(const std::string& text, TextRange r) {
    std::size_t a = utf8OffsetOfUtf16(text, r.location);
    std::size_t b = utf8OffsetOfUtf16(text, r.location + r.length);
    // If location + length wraps around, b can land before a; the max then gives an empty part.
    return text.substr(a, std::max(a, b) - a);
}

std::string replaceUtf16(const std::string& text, TextRange r, const std::string& replacement) {
    std::size_t a = utf8OffsetOfUtf16(text, r.location);
    std::size_t b = std::max(a, utf8OffsetOfUtf16(text, r.location + r.length));
    return text.substr(0, a) + replacement + text.substr(b);
}

} // namespace portico::ui
