// Ranges of text counted in UTF-16 code units, as the phone's text ranges are, with conversions to
// byte offsets of the UTF-8 strings we keep. Values only; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace portico::ui {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool contains(std::size_t index) const { return index >= location && index < end(); }
    bool operator==(const TextRange&) const = default;
};

// Length of a UTF-8 text in UTF-16 code units (invalid bytes count as one unit each).
std::size_t utf16Length(const std::string& text);
// Byte offset of a UTF-16 index (clamped to the text's end).
std::size_t utf8OffsetOfUtf16(const std::string& text, std::size_t utf16Index);
// UTF-16 index of a byte offset (an offset inside a character counts as that character's start).
std::size_t utf16IndexOfUtf8(const std::string& text, std::size_t byteOffset);
// The part of a text in a UTF-16 range (clamped).
std::string substringUtf16(const std::string& text, TextRange range);
// Replaces a UTF-16 range (clamped) with a text.
std::string replaceUtf16(const std::string& text, TextRange range, const std::string& replacement);

} // namespace portico::ui
