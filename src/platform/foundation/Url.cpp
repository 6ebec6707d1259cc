/*
 * Turns text to and from percent escapes and answers short questions about addresses and hosts;
 * splitting an address into parts is left to Url::parse. The strict and lenient decoders share
 * percentEscapeAt, so they agree on what an escape is and differ in what a broken one does: the
 * strict one fails, the lenient one keeps the "%". percentDecode adds a UTF-8 check on top of
 * percentDecodeBytes. addressForLog and isHttpUrl parse the whole address first, while
 * hostMatchesDomain and isIpAddress take a bare host.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/Utf8.h"

#include <arpa/inet.h>
#include <glib.h>

#include <algorithm>
#include <cctype>

namespace portico::fnd {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can be.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

std::string percentEncode(std::string_view text, std::string_view allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && c != '\0' && allowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::optional<char> percentEscapeAt(std::string_view text, std::size_t at) {
    // The range test comes first so that the subtraction cannot wrap; an escape cut short at the
    // end, such as "%2", counts as none.
    if (at >= text.size() || text[at] != '%' || text.size() - at < 3) return std::nullopt;
    const int hi = hexValue(text[at + 1]);
    const int lo = hexValue(text[at + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<char>(hi * 16 + lo);
}

std::optional<std::string> percentDecodeBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const auto byte = percentEscapeAt(text, i);
        if (!byte) return std::nullopt;
        out += *byte;
        // With the loop's own step this passes all three characters, so decoded text is not read
        // again: "%2541" gives "%41", not "A".
        i += 2;
    }
    return out;
}

std::string percentDecodeLeniently(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto byte = percentEscapeAt(text, i)) {
            out += *byte;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    auto bytes = percentDecodeBytes(text);
    // Checked on the whole result, since one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!bytes || !isValidUTF8(*bytes)) return std::nullopt;
    return bytes;
}

std::string addressForLog(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) return "an address of no known form";
    if (url->host.empty()) return url->scheme + ":";
    return url->scheme + "://" + url->host;
}

bool isHttpUrl(std::string_view text) {
    auto url = Url::parse(text);
    return url && url->isHttp();
}

bool hostMatchesDomain(std::string_view host, std::string_view domain) {
    if (domain.empty() || host.size() < domain.size()) return false;
    auto equal = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return lower(x) == lower(y); });
    };
    if (host.size() == domain.size()) return equal(host, domain);
    std::size_t cut = host.size() - domain.size();
    // The dot keeps "evilexample.com" from matching "example.com": cut is 4 and host[3] is "l".
    return host[cut - 1] == '.' && equal(host.substr(cut), domain);
}

bool isIpAddress(std::string_view host) {
    // inet_pton needs a terminated string, which a view does not promise.
    std::string h(host);
    unsigned char buffer[16];
    return inet_pton(AF_INET, h.c_str(), buffer) == 1 || inet_pton(AF_INET6, h.c_str(), buffer) == 1;
}

std::string percentEncodeKeepingEscapes(std::string_view text) {
    static constexpr std::string_view kUnsafe = " \"<>\\^`{|}";
    static constexpr const char* kHex = "0123456789ABCDEF";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A "%" is kept only with two hex digits after it, so "100%" becomes "100%25" and then
        // stays that way.
        const bool validEscape = c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
        const bool escape = c >= 0x80 || c < 0x20 || c == 0x7F || (c == '%' && !validEscape) ||
                            kUnsafe.find(static_cast<char>(c)) != std::string_view::npos;
        if (!escape) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

} // namespace portico::fnd
