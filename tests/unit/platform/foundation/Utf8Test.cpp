#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

namespace portico::fnd {
namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

std::string times(std::size_t n, const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

TEST(Utf8Test, WellFormedTextAndEveryBrokenByteAsOneReplacement) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string repaired;
        std::size_t characters;
    };
    const Case cases[] = {
        {"", true, "", 0},
        {"a中😀", true, "a中😀", 3},
        {std::string("a\0b", 3), true, std::string("a\0b", 3), 3}, // NUL is a character
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF", 1},         // U+10FFFF, the last one
        {"\xE4\xB8", false, times(2, kFFFD), 2},                   // cut at the end
        {"\xE4\xB8x", false, times(2, kFFFD) + "x", 3},            // cut by another character
        {"\x80x", false, kFFFD + "x", 2},                          // a lone continuation byte
        {"\xC0\xAF", false, times(2, kFFFD), 2},                   // overlong "/"
        {"\xE0\x80\xAF", false, times(3, kFFFD), 3},               // overlong again
        {"\xED\xA0\x80", false, times(3, kFFFD), 3},               // a surrogate
        {"\xF4\x90\x80\x80", false, times(4, kFFFD), 4},           // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, times(5, kFFFD), 5},       // no five-byte form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(validUTF8(c.bytes), c.repaired) << c.bytes;
        std::size_t characters = 0;
        for (std::size_t i = 0; i < c.bytes.size(); i += decodeUTF8(c.bytes, i).length)
            ++characters;
        EXPECT_EQ(characters, c.characters) << c.bytes;
    }
}

TEST(Utf8Test, CodePointsRoundTrip) {
    const std::pair<char32_t, std::string> cases[] = {
        {U'$', "$"},
        {0xA2, "\xC2\xA2"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, kFFFD},   // a surrogate is no character
        {0x110000, kFFFD}, // nor is anything above U+10FFFF
    };
    for (const auto& [cp, bytes] : cases) {
        std::string out;
        appendUTF8(out, cp);
        EXPECT_EQ(out, bytes) << static_cast<unsigned>(cp);
        const Utf8Char read = decodeUTF8(out, 0);
        EXPECT_EQ(read.length, bytes.size());
        EXPECT_EQ(read.codePoint, bytes == kFFFD ? 0xFFFD : cp);
    }
}

} // namespace
} // namespace portico::fnd
