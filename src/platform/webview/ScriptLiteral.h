// Texts for scripts. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace portico::webview {

// `text` as a double-quoted JavaScript string literal that evaluates to exactly the same text:
// quotes, backslashes, control characters, U+2028 and U+2029 are escaped, and "</" is written "<\/"
// so the literal is safe inside an HTML script element too. Invalid UTF-8 becomes U+FFFD.
std::string javaScriptStringLiteral(std::string_view text);
// The same literal appended to `out`, for scripts built of several pieces.
void appendJavaScriptStringLiteral(std::string& out, std::string_view text);

} // namespace portico::webview
