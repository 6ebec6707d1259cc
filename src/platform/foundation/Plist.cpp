/*
 * Converts property lists to and from Value by walking libplist's node tree recursively in both
 * directions. parse() strips a byte order mark, picks the binary or XML reader, turns away NUL
 * characters before libplist sees them, then lets toValue() copy the tree and report a Fault that
 * becomes an Error. toXml() and toBinary() build a tree with fromValue() and serialise it, with no
 * error result of their own. Trees are freed through Node, while the strings, keys and iterators
 * that libplist hands out are freed by hand.
 */
#include "platform/foundation/Plist.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Utf8.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>

namespace portico::fnd::plist {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, PlistFree>;

// Nesting deeper than this is refused rather than recursed into.
constexpr int kMaxDepth = 512;

// Takes ownership of a string allocated by libplist: copies it, then frees it. Null becomes an
// empty string.
std::string takeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// What stops a list from becoming a Value.
enum class Fault { None, TooDeep, NotUtf8 };

// Seconds since 2001-01-01T00:00:00Z → "YYYY-MM-DDTHH:MM:SSZ".
std::string isoDate(std::int32_t sec) {
    constexpr std::int64_t kMacEpoch = 978307200;
    // The sum is made in 64 bits, so no 32-bit input can overflow it. For example 0 gives
    // "2001-01-01T00:00:00Z" and -1 gives "2000-12-31T23:59:59Z".
    std::time_t t = static_cast<std::time_t>(kMacEpoch + sec);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Copies node into out, one recursion per nesting level. The root is at depth 0, so a value inside
// 512 containers still passes and one inside 513 is TooDeep. The first fault ends the walk and may
// leave out partly filled, so callers must drop it then. The node stays owned by its tree.
Fault toValue(plist_t node, Value& out, int depth) {
    if (depth > kMaxDepth) return Fault::TooDeep;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out = Value::object();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null item marks the end of the dictionary.
            if (!item) {
                std::free(key);
                break;
            }
            Value child;
            Fault fault = toValue(item, child, depth + 1);
            // Taken before the fault is looked at, so the key is freed on the failing path too.
            std::string name = takeString(key);
            // Texts and keys must be UTF-8: a Value holding anything else cannot become JSON text.
            if (fault == Fault::None && !isValidUTF8(name)) fault = Fault::NotUtf8;
            if (fault != Fault::None) {
                std::free(iter);
                return fault;
            }
            out[name] = std::move(child);
        }
        std::free(iter);
        return Fault::None;
    }
    case PLIST_ARRAY: {
        out = Value::array();
        std::uint32_t size = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < size; ++i) {
            Value child;
            if (Fault fault = toValue(plist_array_get_item(node, i), child, depth + 1); fault != Fault::None)
                return fault;
            out.push_back(std::move(child));
        }
        return Fault::None;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string value = takeString(text);
        if (!isValidUTF8(value)) return Fault::NotUtf8;
        out = std::move(value);
        return Fault::None;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = b != 0;
        return Fault::None;
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Keeps the bit pattern: 18446744073709551615 becomes -1. This is also how a negative
        // number written by fromValue() comes back.
        out = static_cast<std::int64_t>(u);
        return Fault::None;
    }
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        out = static_cast<std::int64_t>(u);
        return Fault::None;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = d;
        return Fault::None;
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Fractions of a second in usec are dropped.
        out = isoDate(sec);
        return Fault::None;
    }
    case PLIST_DATA: {
        char* data = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        // A null buffer is treated as no bytes, whatever length says.
        out = base64Encode(std::string_view(data ? data : "", data ? length : 0));
        std::free(data);
        return Fault::None;
    }
    default:
        out = nullptr;
        return Fault::None;
    }
}

// Builds a new tree that the caller must free. Child nodes pass to their container when they are
// set or appended, so freeing the root frees them as well. There is no way to report a fault here:
// a value nested beyond kMaxDepth is written as an empty string.
plist_t fromValue(const Value& v, int depth) {
    if (depth > kMaxDepth) return plist_new_string("");
    switch (v.type()) {
    case Value::value_t::object: {
        plist_t dict = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it)
            plist_dict_set_item(dict, it.key().c_str(), fromValue(it.value(), depth + 1));
        return dict;
    }
    case Value::value_t::array: {
        plist_t array = plist_new_array();
        for (const auto& item : v)
            plist_array_append_item(array, fromValue(item, depth + 1));
        return array;
    }
    case Value::value_t::string:
        return plist_new_string(v.get_ref<const std::string&>().c_str());
    case Value::value_t::boolean:
        return plist_new_bool(v.get<bool>() ? 1 : 0);
    case Value::value_t::number_integer:
        // libplist takes the number as unsigned, so -1 is handed over as 18446744073709551615 and
        // toValue() casts it back.
        return plist_new_uint(static_cast<std::uint64_t>(v.get<std::int64_t>()));
    case Value::value_t::number_unsigned:
        return plist_new_uint(v.get<std::uint64_t>());
    case Value::value_t::number_float:
        return plist_new_real(v.get<double>());
    default:
        return plist_new_string("");
    }
}

// Reads size bytes, most significant first: 01 2C gives 300. It checks no bounds, so the caller
// must have made sure that at + size lies inside bytes; size is at most 8 for the result to fit.
std::uint64_t readBigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// libplist aborts the process on a text holding a NUL character; such a binary list is refused
// before it gets there. Anything else odd about the layout is left to libplist to reject.
bool binaryHasNulInText(std::string_view bytes) {
    constexpr std::size_t kTrailer = 32;
    // The smallest size that has room for the 8-byte header and the trailer; the trailer reads
    // below rely on it.
    if (bytes.size() < 8 + kTrailer) return false;
    std::size_t trailer = bytes.size() - kTrailer;
    std::size_t offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    std::uint64_t count = readBigEndian(bytes, trailer + 8, 8);
    std::uint64_t table = readBigEndian(bytes, trailer + 24, 8);
    // Dividing the space left for the table, instead of multiplying count by offsetSize, avoids
    // overflow. With the trailer at 100, the table at 90 and 2-byte offsets, at most 5 objects
    // fit. The table test comes first so that the subtraction cannot wrap.
    if (offsetSize == 0 || offsetSize > 8 || table >= trailer || count > (trailer - table) / offsetSize)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t object =
            readBigEndian(bytes, static_cast<std::size_t>(table + i * offsetSize), offsetSize);
        // libplist takes any offset before the trailer, the header's own bytes included.
        if (object >= trailer) continue;
        auto at = static_cast<std::size_t>(object);
        auto marker = static_cast<unsigned char>(bytes[at]);
        unsigned type = marker >> 4;
        // The high half of the marker is the object's type: 5 is ASCII text, 6 is UTF-16 text. The
        // low half is the length, so 53 introduces three ASCII characters.
        if (type != 0x5 && type != 0x6) continue;
        std::uint64_t length = marker & 0x0F;
        ++at;
        // A low half of F means that the length follows as an integer object, whose own low half
        // is the power of two of its size. 5F 10 14 gives intSize 1 and length 20, and at moves on
        // by 2 to the first character.
        if (length == 0x0F) {
            if (at >= trailer || (static_cast<unsigned char>(bytes[at]) >> 4) != 0x1) continue;
            std::size_t intSize = std::size_t(1) << (static_cast<unsigned char>(bytes[at]) & 0x0F);
            if (intSize > 8 || at + 1 + intSize > trailer) continue;
            length = readBigEndian(bytes, at + 1, intSize);
            at += 1 + intSize;
        }
        std::uint64_t unit = type == 0x6 ? 2 : 1;
        // length counts characters, two bytes each in UTF-16. at never exceeds trailer here, so
        // the subtraction cannot wrap, and the division keeps 2 * k in range below.
        if (length > (trailer - at) / unit) continue;
        for (std::uint64_t k = 0; k < length; ++k) {
            // UTF-16 needs both bytes of one unit to be zero: 00 41 is the letter A, not a NUL.
            bool nul = unit == 1 ? bytes[at + k] == '\0'
                                 : bytes[at + 2 * k] == '\0' && bytes[at + 2 * k + 1] == '\0';
            if (nul) return true;
        }
    }
    return false;
}

} // namespace

Result<Value> parse(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.empty()) return Error{"plist", 1, "empty property list"};
    // libplist takes a 32-bit length; the cast below would silently cut a larger size.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return Error{"plist", 2, "property list too large"};
    plist_t root = nullptr;
    auto length = static_cast<std::uint32_t>(bytes.size());
    if (plist_is_binary(bytes.data(), length)) {
        if (binaryHasNulInText(bytes))
            return Error{"plist", 5, "a text in the property list holds a NUL character"};
        plist_from_bin(bytes.data(), length, &root);
    } else {
        if (bytes.find('\0') != std::string_view::npos) // never well-formed XML
            return Error{"plist", 5, "a text in the property list holds a NUL character"};
        plist_from_xml(bytes.data(), length, &root);
    }
    // Success is judged by root, since the readers' return values are not looked at.
    if (!root) return Error{"plist", 3, "not a property list"};
    // From here on the tree is freed on each way out, the fault returns included.
    Node holder(root);
    Value out;
    switch (toValue(root, out, 0)) {
    case Fault::TooDeep:
        return Error{"plist", 4, "property list nested too deeply"};
    case Fault::NotUtf8:
        return Error{"plist", 6, "a text in the property list is not UTF-8"};
    case Fault::None:
        break;
    }
    return out;
}

Result<Value> parseFile(const std::string& path) {
    auto bytes = readFile(path);
    if (!bytes) return bytes.error();
    return parse(*bytes);
}

std::string toXml(const Value& value) {
    Node root(fromValue(value, 0));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    // If libplist produces no buffer the result is an empty string.
    std::string out(xml ? xml : "", xml ? length : 0);
    plist_to_xml_free(xml);
    return out;
}

std::string toBinary(const Value& value) {
    Node root(fromValue(value, 0));
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(root.get()), &bin, &length);
    std::string out(bin ? bin : "", bin ? length : 0);
    plist_to_bin_free(bin);
    return out;
}

Status writeXmlFile(const std::string& path, const Value& value, unsigned mode) {
    return writeFileAtomically(path, toXml(value), static_cast<mode_t>(mode));
}

} // namespace portico::fnd::plist
