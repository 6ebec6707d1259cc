/*
 * Converts dynamic values and texts to booleans, integers, doubles and display text, and reads
 * JSON within limits on size and depth. The overloads for Value switch on the stored type and hand
 * strings to the string_view overloads, which hold the text rules; the std::string and char
 * pointer overloads forward there too. Text conversion reads a leading part, ignores what follows
 * and gives false or zero when nothing fits. parseBoundedJson feeds the JSON reader through
 * BoundedDomBuilder, which counts open containers and stops the read at the limit.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace portico::fnd {

namespace {

// A fixed ASCII set, so the result doesn't depend on the locale and a negative char is no problem,
// as it would be for isspace.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view text, std::size_t i = 0) {
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Truncates toward zero and saturates at the ends of the 64-bit range; NaN is 0.
std::int64_t clampToInt(double d) {
    // NaN compares false with both bounds and would otherwise reach the cast, which is undefined
    // for it.
    if (std::isnan(d)) return 0;
    // This literal rounds to 2^63 as a double, one more than the largest integer, so >= is needed
    // to keep 2^63 itself away from the cast.
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

} // namespace

// Only the first character after blanks, one sign and zeros decides: " -007" is true because of
// the 7, "0.5" is false because of the point, and "000" is false because nothing is left.
bool boolValue(std::string_view text) {
    std::size_t i = skipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool boolValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::boolean:
        return v.get<bool>();
    case Value::value_t::number_integer:
        return v.get<std::int64_t>() != 0;
    case Value::value_t::number_unsigned:
        return v.get<std::uint64_t>() != 0;
    case Value::value_t::number_float:
        return v.get<double>() != 0.0;
    case Value::value_t::string:
        return boolValue(std::string_view(v.get_ref<const std::string&>()));
    default:
        return false;
    }
}

// Reads up to the first non-digit, so a text with no digits leaves acc at 0 and returns 0.
std::int64_t intValue(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that the minimum fits; saturate on overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t acc = 0;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        int digit = text[i] - '0';
        if (overflow) continue;
        // Tests whether acc * 10 - digit would pass the minimum, without computing it. Division
        // truncates toward zero, which makes the bound exact: with acc at -922337203685477580,
        // digit 8 lands on the minimum and passes, while digit 9 has the bound -922337203685477579
        // and overflows.
        if (acc < (kMin + digit) / 10) {
            overflow = true;
            continue;
        }
        acc = acc * 10 - digit;
    }
    if (overflow) return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (negative) return acc;
    // The text "9223372036854775808" gets here with acc at the minimum. Its negation doesn't fit
    // in 64 bits, so the result saturates.
    if (acc == kMin) return std::numeric_limits<std::int64_t>::max();
    return -acc;
}

std::int64_t intValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
        return v.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
        std::uint64_t u = v.get<std::uint64_t>();
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Unsigned values above the signed maximum saturate too; a plain cast would turn them
        // negative.
        return u > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    }
    case Value::value_t::number_float:
        return clampToInt(v.get<double>());
    case Value::value_t::string:
        return intValue(std::string_view(v.get_ref<const std::string&>()));
    default:
        return 0;
    }
}

// Finds where the number ends by hand and gives from_chars just that part: " -12.5e3kg" passes
// "12.5e3" and returns -12500. Words such as "inf" and "nan" have no digits and give 0.
double floatValue(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The longest leading decimal number: digits, an optional fraction, an optional exponent.
    std::size_t start = i;
    std::size_t intDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
            ++fracDigits;
        }
        // The point is taken when a digit stands on either side, so "5." and ".5" are numbers and
        // "." alone is not.
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t expStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        // An exponent without digits is left out: "2e" and "2e+" both read as 2.
        if (j > expStart) i = j;
    }
    std::string_view number = text.substr(start, i - start);
    double result = 0.0;
    // from_chars ignores the locale, so the decimal separator is a point everywhere. It accepts no
    // leading plus, one reason the sign was skipped earlier.
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Either too large (infinity) or too small (zero); tell them apart by the exponent sign.
        bool tiny =
            number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
        // from_chars leaves result unchanged when out of range, so it must be set here: "1e999"
        // gives infinity and "1e-999" gives 0.
        result = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        result = 0.0;
    }
    // Applying the sign last covers the infinite case as well: "-1e999" gives negative infinity.
    return negative ? -result : result;
}

double floatValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::boolean:
        return v.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::number_integer:
        return static_cast<double>(v.get<std::int64_t>());
    case Value::value_t::number_unsigned:
        return static_cast<double>(v.get<std::uint64_t>());
    case Value::value_t::number_float:
        return v.get<double>();
    case Value::value_t::string:
        return floatValue(std::string_view(v.get_ref<const std::string&>()));
    default:
        return 0.0;
    }
}

std::string describe(const Value& v) {
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
        return "(null)";
    case Value::value_t::boolean:
        return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer:
        return std::to_string(v.get<std::int64_t>());
    case Value::value_t::number_unsigned:
        return std::to_string(v.get<std::uint64_t>());
    case Value::value_t::number_float: {
        double d = v.get<double>();
        // NaN and infinity are spelled out here so that a NaN with its sign bit set also reads
        // "nan".
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so 0.1 stays "0.1". That fits well within 64 characters.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        if (ec != std::errc()) return "0";
        return std::string(buffer, end);
    }
    case Value::value_t::string:
        return v.get<std::string>();
    default:
        // The replace handler turns ill-formed UTF-8 inside strings into U+FFFD; the default
        // handler would throw. The indent of -1 keeps the output on one line.
        return v.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
}

bool boolValue(const std::string& text) {
    return boolValue(std::string_view(text));
}
// The null test comes first because building a string_view from a null pointer is undefined; null
// reads as false here and as 0 in the numeric overloads.
bool boolValue(const char* text) {
    return text && boolValue(std::string_view(text));
}
std::int64_t intValue(const std::string& text) {
    return intValue(std::string_view(text));
}
std::int64_t intValue(const char* text) {
    return text ? intValue(std::string_view(text)) : 0;
}
double floatValue(const std::string& text) {
    return floatValue(std::string_view(text));
}
double floatValue(const char* text) {
    return text ? floatValue(std::string_view(text)) : 0.0;
}

// Counts brackets without checking that the text is JSON: [{"a":[1]}] gives 3, a bare number gives
// 0.
int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

namespace {

// nlohmann's own DOM builder, refusing a list or dictionary deeper than the bound as the reader meets
// it: the parser stops there, so no text is read twice (a pass over 1 MB before parsing cost about
// 2 ms) and nothing deeper than the bound is ever built.
class BoundedDomBuilder {
public:
    // The false turns exceptions off in the DOM parser, so a syntax error is recorded and shows up
    // in failed().
    BoundedDomBuilder(Value& result, int maxDepth) : m_dom(result, false), m_maxDepth(maxDepth) {}
    bool null() { return m_dom.null(); }
    bool boolean(bool b) { return m_dom.boolean(b); }
    bool number_integer(Value::number_integer_t n) { return m_dom.number_integer(n); }
    bool number_unsigned(Value::number_unsigned_t n) { return m_dom.number_unsigned(n); }
    bool number_float(Value::number_float_t n, const Value::string_t& s) { return m_dom.number_float(n, s); }
    bool string(Value::string_t& s) { return m_dom.string(s); }
    bool binary(Value::binary_t& b) { return m_dom.binary(b); }
    // deeper() runs first: past the limit the container never reaches m_dom, and returning false
    // makes the reader stop.
    bool start_object(std::size_t n) { return deeper() && m_dom.start_object(n); }
    bool key(Value::string_t& k) { return m_dom.key(k); }
    bool end_object() {
        // Must pair with the increment in deeper(), or siblings would add up as if nested: [[],[]]
        // has depth 2.
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && m_dom.start_array(n); }
    bool end_array() {
        --m_depth;
        return m_dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return m_dom.parse_error(at, token, e);
    }
    bool failed() const { return m_tooDeep || m_dom.is_errored(); }

private:
    // With a limit of 2, [[1]] passes and the third bracket of [[[1]]] makes the depth 3 and sets
    // m_tooDeep. The flag stays set for the builder's life. A limit of 0 admits only values that
    // are not containers.
    bool deeper() {
        m_tooDeep = m_tooDeep || ++m_depth > m_maxDepth;
        return !m_tooDeep;
    }
    nlohmann::detail::json_sax_dom_parser<Value> m_dom;
    int m_depth = 0;
    const int m_maxDepth;
    bool m_tooDeep = false;
};

} // namespace

Value parseBoundedJson(std::string_view text, std::size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) return Value(Value::value_t::discarded);
    Value result;
    BoundedDomBuilder builder(result, maxDepth);
    // The final true asks for strict reading, so text after the first complete value, as in "{}
    // x", makes the read fail.
    const bool read = Value::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    // A failed read may leave result partly built; returning a discarded value keeps that from the
    // caller, who can test is_discarded().
    if (!read || builder.failed()) return Value(Value::value_t::discarded);
    return result;
}

const Value* find(const Value& dict, std::string_view key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end() || it->is_null()) return nullptr;
    // Points into dict, so it holds only while dict lives and the entry is neither erased nor
    // replaced.
    return &*it;
}

// Null is left out on purpose of describe(), which would turn it into the text "(null)".
std::optional<std::string> textOf(const Value& v) {
    if (v.is_string()) return v.get<std::string>();
    // Booleans are numbers on the phone platform, so they describe as "1" and "0".
    if (v.is_number() || v.is_boolean()) return describe(v);
    return std::nullopt;
}

std::optional<std::string> textOf(const Value& dict, std::string_view key) {
    const Value* entry = find(dict, key);
    if (!entry) return std::nullopt;
    return textOf(*entry);
}

} // namespace portico::fnd
