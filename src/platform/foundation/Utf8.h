// UTF-8: the one decoder every text rule of the code base reads with (validation, script literals,
// UTF-16 offsets, character-wise matching). Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace portico::fnd {

// One character read from UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0; // U+FFFD for a byte that starts no well-formed character
    std::size_t length = 1; // bytes taken: 1 to 4; always 1 for an ill-formed byte
    bool valid = true;
};

// The character at text[at] (at < text.size()). Well-formed: not cut, not overlong, no surrogate,
// nothing above U+10FFFF. Anything else takes one byte and reads as U+FFFD, as browsers and GLib
// replace it.
Utf8Char decodeUTF8(std::string_view text, std::size_t at);
// Appends the UTF-8 form of a code point (a surrogate or a value above U+10FFFF as U+FFFD).
void appendUTF8(std::string& out, char32_t codePoint);

// Well-formed UTF-8 throughout. NUL is a character like any other.
bool isValidUTF8(std::string_view bytes);
// The text with every ill-formed byte replaced by U+FFFD.
std::string validUTF8(std::string_view bytes);

} // namespace portico::fnd
