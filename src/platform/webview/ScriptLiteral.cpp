#include "platform/webview/ScriptLiteral.h"

#include "platform/foundation/Utf8.h"

#include <cstdio>

namespace portico::webview {

std::string javaScriptStringLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const fnd::Utf8Char c = fnd::decodeUTF8(text, i);
        const char32_t cp = c.codePoint; // U+FFFD for broken bytes, so the script still parses
        i += c.length;
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '/':
            out += (start > 0 && text[start - 1] == '<') ? "\\/" : "/";
            break;
        default:
            if (cp < 0x20 || cp == 0x7F || cp == 0x2028 || cp == 0x2029) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(cp));
                out += buffer;
            } else {
                fnd::appendUTF8(out, cp);
            }
        }
    }
    out += '"';
    return out;
}

} // namespace portico::webview
