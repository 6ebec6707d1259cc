/*
 * Writes JSON in a fixed indented layout, reads it back without throwing, and decodes
 * percent-escaped GB 18030 text. Both readers share one parser and then insist on the kind of the
 * top value; text they cannot use comes back as nullopt.
 */
#include "web/JsonHelpers.h"

#include "platform/foundation/Gbk.h"
#include "platform/foundation/Url.h"

namespace portico {

namespace {

// The replace handler substitutes U+FFFD for invalid UTF-8, where the library's default would
// throw.
std::string quoted(const std::string& text) {
    return fnd::Value(text).dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
}

// The caller has already written the indent before the value, so only inner lines and the closing
// bracket are indented here. An object whose key "a" holds [1] puts "a" at two spaces, 1 at four
// and the "]" at two.
void writePretty(const fnd::Value& v, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += indent + quoted(it.key()) + " : ";
            writePretty(it.value(), depth + 1, out);
        }
        out += "\n" + closing + "}";
    } else if (v.is_array()) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& item : v) {
            if (!first) out += ",\n";
            first = false;
            out += indent;
            writePretty(item, depth + 1, out);
        }
        out += "\n" + closing + "]";
    } else {
        out += v.dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
    }
}

std::optional<fnd::Value> parse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // With exceptions switched off, malformed text yields a discarded value instead of a throw.
    auto parsed = fnd::Value::parse(*text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

} // namespace

std::optional<std::string> dataTOjsonString(const fnd::Value& object, QuoteEscape escape) {
    if (!object.is_object() && !object.is_array()) return std::nullopt;
    std::string out;
    writePretty(object, 0, out);
    // Runs over the finished text, so keys and values are both covered: it's becomes it\'s. Text
    // that held an apostrophe is then no longer valid JSON by itself.
    if (escape == QuoteEscape::Yes) {
        std::string escaped;
        escaped.reserve(out.size());
        for (char c : out) {
            if (c == '\'') escaped += '\\';
            escaped += c;
        }
        out = std::move(escaped);
    }
    return out;
}

std::optional<fnd::Value> dictionaryWithJsonString(const std::optional<std::string>& text) {
    auto parsed = parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    // Only nulls directly in the top object become empty strings; nested ones stay null.
    for (auto& [key, value] : parsed->items())
        if (value.is_null()) value = "";
    return parsed;
}

std::optional<fnd::Value> arrayWithJsonString(const std::optional<std::string>& text) {
    auto parsed = parse(text);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    return parsed;
}

std::optional<std::string> stringFromGBK(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // A run of escapes is one byte sequence in GB 18030.
        std::string bytes;
        // Neighbouring escapes are gathered before decoding because one character can span several
        // bytes: "%D6%D0" is a single character.
        for (auto byte = fnd::percentEscapeAt(text, i); byte; byte = fnd::percentEscapeAt(text, i)) {
            bytes += *byte;
            i += 3;
        }
        // Other bytes are copied unchanged, including a percent sign that begins no valid escape.
        if (bytes.empty()) {
            out += text[i++];
            continue;
        }
        auto decoded = fnd::gbk::decodeGb18030(bytes);
        // One undecodable run fails the whole text; no partial result is returned.
        if (!decoded.ok()) return std::nullopt;
        out += *decoded;
    }
    return out;
}

} // namespace portico
