#include "platform/webview/ScriptLiteral.h"

#include "platform/foundation/Utf8.h"

#include <array>

namespace portico::webview {

namespace {

// The bytes copied into a literal as they are: printable ASCII but the quote, the backslash and "<"
// (which may start "</"). Everything else is looked at one character at a time. Answers are mostly
// such bytes, so the literal is made of whole runs of them.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\' && byte != '<';
    return plain;
}();

void appendUnicodeEscape(std::string& out, char32_t codePoint) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char escape[] = {'\\',
                           'u',
                           kHex[(codePoint >> 12) & 0xF],
                           kHex[(codePoint >> 8) & 0xF],
                           kHex[(codePoint >> 4) & 0xF],
                           kHex[codePoint & 0xF]};
    out.append(escape, sizeof escape);
}

// Appends the character at text[at], which is no plain byte, and returns how many bytes it took.
std::size_t appendCharacter(std::string& out, std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
        const fnd::Utf8Char c = fnd::decodeUTF8(text, at);
        if (!c.valid)
            fnd::appendUTF8(out, c.codePoint); // U+FFFD for broken bytes, so the script still parses
        else if (c.codePoint == 0x2028 || c.codePoint == 0x2029)
            appendUnicodeEscape(out, c.codePoint); // line breaks to a script
        else
            out.append(text.data() + at, c.length); // well-formed UTF-8 has one spelling
        return c.length;
    }
    switch (byte) {
    case '"':
        out.append("\\\"", 2);
        return 1;
    case '\\':
        out.append("\\\\", 2);
        return 1;
    case '\n':
        out.append("\\n", 2);
        return 1;
    case '\r':
        out.append("\\r", 2);
        return 1;
    case '\t':
        out.append("\\t", 2);
        return 1;
    case '<': // "</" would end a script element around the literal
        if (at + 1 < text.size() && text[at + 1] == '/') {
            out.append("<\\/", 3);
            return 2;
        }
        out += '<';
        return 1;
    default: // the other control characters and DEL
        appendUnicodeEscape(out, byte);
        return 1;
    }
}

} // namespace

void appendJavaScriptStringLiteral(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && kPlainBytes[static_cast<unsigned char>(text[end])])
            ++end;
        out.append(text.data() + i, end - i);
        if (end == text.size()) break;
        i = end + appendCharacter(out, text, end);
    }
    out += '"';
}

std::string javaScriptStringLiteral(std::string_view text) {
    std::string out;
    appendJavaScriptStringLiteral(out, text);
    return out;
}

} // namespace portico::webview
