/*
 * Converts between UTF-8 bytes and code points, and checks or repairs whole texts. decodeUTF8
 * holds all the rules for reading; isValidUTF8 and validUTF8 step through a text with it, moving
 * on by the length it returns. That length is at least 1 even for a bad byte, so both loops end.
 */
#include "platform/foundation/Utf8.h"

namespace portico::fnd {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Lead {
    std::size_t length;
    char32_t bits;
    char32_t minimum; // the smallest code point a sequence of this length may hold
};

// 0xE2 gives length 3 and bits 2. Length 0 marks a byte that can't start a multi-byte sequence: a
// continuation byte, or 0xF8 and above.
Lead leadOf(unsigned char byte) {
    if ((byte & 0xE0) == 0xC0) return {2, byte & 0x1Fu, 0x80};
    if ((byte & 0xF0) == 0xE0) return {3, byte & 0x0Fu, 0x800};
    if ((byte & 0xF8) == 0xF0) return {4, byte & 0x07u, 0x10000};
    return {0, 0, 0};
}

bool isScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

Utf8Char decodeUTF8(std::string_view text, std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) return {first, 1, true};
    constexpr Utf8Char kIllFormed{kReplacement, 1, false};
    const Lead lead = leadOf(first);
    // The subtraction can't wrap because at is below size(); this check also keeps the loop below
    // inside the text.
    if (lead.length == 0 || text.size() - at < lead.length) return kIllFormed;
    char32_t cp = lead.bits;
    for (std::size_t k = 1; k < lead.length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return kIllFormed;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, and is refused as overlong.
    if (cp < lead.minimum || !isScalar(cp)) return kIllFormed;
    return {cp, lead.length, true};
}

void appendUTF8(std::string& out, char32_t cp) {
    if (!isScalar(cp)) cp = kReplacement;
    const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

bool isValidUTF8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = decodeUTF8(bytes, i);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::string validUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = decodeUTF8(bytes, i);
        if (c.valid)
            out.append(bytes.substr(i, c.length));
        else
            appendUTF8(out, c.codePoint);
        // A bad byte advances by one, so a text cut after E2 82 ends in two replacement
        // characters.
        i += c.length;
    }
    return out;
}

} // namespace portico::fnd
