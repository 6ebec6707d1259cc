// The text operations the web page container offers its command handlers: the JSON text of an
// answer, the JSON readers for arguments, and GB 18030 percent decoding.
//
// Threads: any (no state).
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

// Whether single quotes in a JSON text are written as "\'". Answers to pages are exact strings and
// take the JSON as it is; the one user that pastes the text into an address escapes them.
enum class QuoteEscape { No, Yes };

// The pretty-printed UTF-8 JSON text of a dictionary or array (members indented with two spaces, key
// and value separated by " : "); std::nullopt for anything else. Senders of bridge answers remove the
// line feeds of the layout before answering.
std::optional<std::string> dataTOjsonString(const fnd::Value& object, QuoteEscape escape = QuoteEscape::No);

// The dictionary of a JSON object text, with every top-level null replaced by the empty text;
// std::nullopt for no text, malformed JSON or a top level that is not an object.
std::optional<fnd::Value> dictionaryWithJsonString(const std::optional<std::string>& text);

// The array of a JSON array text (nulls kept); std::nullopt for no text, malformed JSON or a top
// level that is not an array.
std::optional<fnd::Value> arrayWithJsonString(const std::optional<std::string>& text);

// The text with its percent escapes decoded as GB 18030 bytes; text without escapes comes back
// unchanged; std::nullopt when the bytes do not decode.
std::optional<std::string> stringFromGBK(std::string_view text);

} // namespace portico
