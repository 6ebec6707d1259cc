// The URL parser: the WHATWG URL standard's basic parser for what the application meets (special
// and other schemes, file addresses, relative references against a base), without its Windows
// drive-letter quirks. Failures are values, never exceptions.
#include "platform/foundation/Idna.h"
#include "platform/foundation/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace portico::fnd {

namespace {

// port is the default that the parser leaves out of an address; -1 marks a scheme that has none.
struct SpecialScheme {
    std::string_view name;
    int port;
};
constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"ftp", 21},
    {"file", -1},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The compare is exact, so the name must be lower case already. The pointer leads into the
// constant table and stays valid.
const SpecialScheme* specialScheme(std::string_view scheme) {
    for (const auto& s : kSpecialSchemes)
        if (s.name == scheme) return &s;
    return nullptr;
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Independent of the locale; non-ASCII bytes pass unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// --- Percent-encode sets: what each part keeps as it is (printable ASCII less the set) ---

constexpr std::string_view kC0ControlSet =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
// Like the other sets here it keeps "%", so an escape already in the input stays as it is instead
// of turning into "%25".
constexpr std::string_view kFragmentSet =
    "!#$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_abcdefghijklmnopqrstuvwxyz{|}~";
constexpr std::string_view kQuerySet =
    "!$%&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
// Differs from kQuerySet only in the "'", which the special schemes escape as "%27".
constexpr std::string_view kSpecialQuerySet =
    "!$%&()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
// Leaves out "?" and "#", which would end the path when the address is read again.
constexpr std::string_view kPathSet =
    "!$%&'()*+,-./0123456789:;=@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_abcdefghijklmnopqrstuvwxyz|~";
// Leaves out "/", ":" and "@", so a user name holding one cannot shift the borders of the
// authority once written back.
constexpr std::string_view kUserinfoSet =
    "!$%&'()*+,-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";

// --- Hosts ---

// IPv4 number: decimal, "0x" hex or leading-zero octal; std::nullopt when it is none of them.
std::optional<std::uint64_t> ipv4Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        // What remains may be empty: "0x" alone counts as 0.
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = hexValue(c);
        if (digit < 0 || digit >= radix) return std::nullopt;
        // value is at most 0x100000000 at this point, so times 16 plus 15 fits easily in 64 bits
        // however many digits follow.
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) value = 0x100000000ull; // too big either way; stop growing
    }
    return value;
}

// The pieces between the separators; an empty text is one empty piece.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // i runs one past the last character so that the final piece is pushed as well: "a." gives "a"
    // and "". The result therefore has at least one piece, which callers rely on when they use
    // back().
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The host's last label is a number, so the host is meant as an IPv4 address.
bool endsInANumber(std::string_view host) {
    auto parts = splitOn(host, '.');
    // One trailing dot is allowed, so "1.2.3.4." is judged by its "4".
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // Digits alone are enough, even where ipv4Number refuses them: "09" is no octal number, but
    // the host must then fail in parseIpv4 rather than pass as a name.
    if (!last.empty() && std::all_of(last.begin(), last.end(), isDigit)) return true;
    return ipv4Number(last).has_value();
}

// "a.b.c.d" with each part a number as above; the last part fills the remaining bytes.
std::optional<std::string> parseIpv4(std::string_view host) {
    auto parts = splitOn(host, '.');
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = ipv4Number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    // Only the last part may stand for more than one byte.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return std::nullopt;
    const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
           std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Eight 16-bit pieces in lower-case hex, the first longest run of two or more zero pieces as "::".
std::optional<std::string> parseIpv6(std::string_view text) {
    std::string input(text);
    unsigned char bytes[16];
    // A "%" would introduce a zone, as in "fe80::1%eth0", which is not accepted in a host.
    if (input.find('%') != std::string::npos || inet_pton(AF_INET6, input.c_str(), bytes) != 1)
        return std::nullopt;
    std::array<unsigned, 8> pieces{};
    for (std::size_t i = 0; i < 8; ++i)
        pieces[i] = static_cast<unsigned>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // Starting at length 1 leaves a single zero piece written out, and start 8 matches no index
    // when there is no longer run. The strict ">" below keeps the first of two equal runs.
    std::size_t bestStart = 8, bestLength = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && pieces[j] == 0)
            ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        // Goes past the run just measured, or one piece on when there was none.
        i = j == i ? i + 1 : j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == bestStart) {
            // The piece before has already written its ":", so one more completes the "::". For
            // 2001:db8:0:0:0:0:0:1 the text is "2001:db8:" here, then "2001:db8::", and the loop
            // goes on with the last piece.
            out += i == 0 ? "::" : ":";
            i += bestLength - 1;
            continue;
        }
        std::string piece;
        // The test sits after the first digit so that a zero piece still gives "0"; leading zeros
        // are not written.
        for (unsigned v = pieces[i];; v >>= 4) {
            piece.insert(piece.begin(), kHex[v & 15]);
            if (v < 16) break;
        }
        out += piece;
        if (i != 7) out += ':';
    }
    return out;
}

bool isForbiddenHostChar(char c) {
    return std::string_view("\t\n\r #/:<>?@[\\]^|", 16).find(c) != std::string_view::npos || c == '\0';
}

// Stricter than the check for other schemes, which let "%" through: in a special host the escapes
// are decoded by now, so a "%" still there is part of the name.
bool isForbiddenDomainChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return isForbiddenHostChar(c) || u < 0x20 || c == '%' || u == 0x7F;
}

std::optional<std::string> parseHost(std::string_view input, bool special) {
    // Brackets are handled first because "[", "]" and ":" are forbidden in other hosts. The result
    // has no brackets; toString puts them back.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        return parseIpv6(input.substr(1, input.size() - 2));
    }
    if (!special) {
        for (char c : input)
            if (isForbiddenHostChar(c)) return std::nullopt;
        return percentEncode(input, kC0ControlSet);
    }
    const std::string domain = percentDecodeLeniently(input);
    auto ascii = idna::toAscii(domain);
    if (!ascii || ascii->empty()) return std::nullopt;
    // The check has to follow decoding and conversion: "a%2Fb.test" looks harmless as written but
    // holds a "/" once decoded.
    for (char c : *ascii)
        if (isForbiddenDomainChar(c)) return std::nullopt;
    if (endsInANumber(*ascii)) return parseIpv4(*ascii);
    return ascii;
}

// --- Paths ---

bool isSingleDot(std::string_view s) {
    return s == "." || s == "%2e" || s == "%2E";
}
bool isDoubleDot(std::string_view s) {
    // The shortest form is ".." and the longest "%2e%2e", so longer segments skip the copy.
    if (s.size() < 2 || s.size() > 6) return false;
    std::string lower;
    for (char c : s)
        lower += asciiLower(c);
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The path state: segments of `text` appended to `segments`, dot segments resolved.
void appendPath(std::vector<std::string>& segments, std::string_view text, bool special) {
    std::string buffer;
    for (std::size_t i = 0;; ++i) {
        const bool end = i == text.size();
        const bool slash = !end && (text[i] == '/' || (special && text[i] == '\\'));
        if (end || slash) {
            // ".." at the root has nothing to remove and is dropped. As the last segment it leaves
            // an empty one for the closing slash: "a/b/.." becomes "a" and "", joined as "/a/".
            if (isDoubleDot(buffer)) {
                if (!segments.empty()) segments.pop_back();
                if (!slash) segments.emplace_back();
            } else if (isSingleDot(buffer)) {
                if (!slash) segments.emplace_back();
            } else {
                segments.push_back(buffer);
            }
            buffer.clear();
            if (end) return;
            continue;
        }
        // One byte at a time gives the same escapes as the whole text. "%" is kept, so the dot
        // tests above still see "%2e" as written.
        buffer += percentEncode(text.substr(i, 1), kPathSet);
    }
}

// No segments give an empty path, a single empty segment gives "/".
std::string joinPath(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments)
        out += "/" + s;
    return out;
}

// Undoes joinPath: "/a/" gives "a" and "". The last piece is what follows the final slash, which
// relative references replace.
std::vector<std::string> splitPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return {};
    const auto segments = splitOn(path.substr(1), '/');
    return {segments.begin(), segments.end()};
}

// --- The parser ---

// Leading and trailing C0 controls and blanks go, and every tab and line break.
std::string cleaned(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    // Removed inside the text as well, so a scheme or host broken over two lines is read as one
    // word.
    std::string out;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

// The scheme before the first ":", lower case; std::nullopt when the text does not start with one.
std::optional<std::string> leadingScheme(std::string_view text, std::size_t& colon) {
    // colon is set only on success. A "/" before the first ":" means there is no scheme, so
    // "a/b:c" is a relative reference.
    if (text.empty() || !isAlpha(text.front())) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            colon = i;
            return scheme;
        }
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += asciiLower(c);
    }
    return std::nullopt;
}

// Serves one parse: run() picks the form of the address, and the steps it calls move m_pos forward
// through m_in while filling m_url. The last step is queryAndFragment, which returns the result.
// Failure at any step gives std::nullopt and the half-filled m_url is dropped.
class Parser {
public:
    Parser(std::string input, const Url* base) : m_in(std::move(input)), m_base(base) {}

    std::optional<Url> run() {
        std::size_t colon = 0;
        if (auto scheme = leadingScheme(m_in, colon)) {
            m_url.scheme = *scheme;
            // Must be known before any slash is looked at, because isSlash takes "\" as a slash
            // only for special schemes.
            m_special = specialScheme(m_url.scheme) != nullptr;
            std::string_view rest = std::string_view(m_in).substr(colon + 1);
            m_pos = colon + 1;
            if (m_url.scheme == "file") return file(rest);
            if (m_special) {
                // "http:x" against an http base is relative to it.
                if (m_base && m_base->scheme == m_url.scheme && !startsWithSlash(rest)) return relative(rest);
                skipSlashes();
                return authority();
            }
            if (rest.substr(0, 2) == "//") {
                m_pos += 2;
                return authority();
            }
            if (!rest.empty() && rest.front() == '/') return pathThenRest();
            return opaquePath();
        }
        if (!m_base) return std::nullopt;
        m_url.scheme = m_base->scheme;
        m_special = m_base->isSpecial();
        if (m_url.scheme == "file") return file(m_in);
        return relative(m_in);
    }

private:
    bool isSlash(char c) const { return c == '/' || (m_special && c == '\\'); }
    bool startsWithSlash(std::string_view s) const { return !s.empty() && isSlash(s.front()); }
    bool atEnd() const { return m_pos >= m_in.size(); }
    // substr throws when the start lies past the end, hence the std::min.
    std::string_view rest() const { return std::string_view(m_in).substr(std::min(m_pos, m_in.size())); }

    void skipSlashes() {
        while (!atEnd() && (m_in[m_pos] == '/' || m_in[m_pos] == '\\'))
            ++m_pos;
    }

    // The end of the part that starts at m_pos: the first of the given stops.
    std::size_t endOf(bool slashEnds) const {
        std::size_t i = m_pos;
        while (i < m_in.size() && m_in[i] != '?' && m_in[i] != '#' && !(slashEnds && isSlash(m_in[i])))
            ++i;
        return i;
    }

    std::optional<Url> authority() {
        // For special schemes a "\" ends the authority too, so an "@" behind it belongs to the
        // path and not to the user.
        const std::size_t end = endOf(true);
        std::string_view auth = std::string_view(m_in).substr(m_pos, end - m_pos);
        std::size_t hostStart = m_pos;
        if (auto at = auth.rfind('@'); at != std::string_view::npos) {
            std::string_view userinfo = auth.substr(0, at);
            auto colon = userinfo.find(':');
            m_url.user = percentEncode(userinfo.substr(0, colon), kUserinfoSet);
            if (colon != std::string_view::npos)
                m_url.password = percentEncode(userinfo.substr(colon + 1), kUserinfoSet);
            auth = auth.substr(at + 1);
            hostStart += at + 1;
            if (auth.empty()) return std::nullopt;
        }
        // The port follows the last ":" outside brackets.
        std::size_t portColon = std::string_view::npos;
        bool inBrackets = false;
        // Stops at the first such colon, so "a:1:2" leaves "1:2" as the port, which port()
        // refuses. Colons in brackets belong to an IPv6 address.
        for (std::size_t i = 0; i < auth.size(); ++i) {
            if (auth[i] == '[') inBrackets = true;
            if (auth[i] == ']') inBrackets = false;
            if (auth[i] == ':' && !inBrackets) {
                portColon = i;
                break;
            }
        }
        const std::string_view hostText = auth.substr(0, portColon);
        m_hostEnd = hostStart + hostText.size();
        m_url.hasHost = true;
        if (hostText.empty()) {
            // Only other schemes may have an empty host, and then without user or port.
            if (m_special || portColon != std::string_view::npos || !m_url.user.empty()) return std::nullopt;
        } else {
            auto host = parseHost(hostText, m_special);
            if (!host) return std::nullopt;
            m_url.host = std::move(*host);
        }
        if (portColon != std::string_view::npos && !port(auth.substr(portColon + 1))) return std::nullopt;
        m_pos = end;
        // From here on the text is kept as written, the ":" and port included, even when the port
        // is the default.
        m_tailFrom = m_hostEnd;
        return pathThenRest();
    }

    bool port(std::string_view digits) {
        if (digits.empty()) return true;
        long value = 0;
        for (char c : digits) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
            // Checked after each digit, so value cannot overflow however long the text is.
            if (value > 65535) return false;
        }
        const auto* special = specialScheme(m_url.scheme);
        m_url.port = special && special->port == value ? -1 : static_cast<int>(value);
        return true;
    }

    // Path (from m_pos, resolved onto `segments`), then query and fragment.
    std::optional<Url> pathThenRest(std::vector<std::string> segments = {}) {
        const std::size_t end = endOf(false);
        std::string_view path = std::string_view(m_in).substr(m_pos, end - m_pos);
        if (m_special || !path.empty()) {
            // joinPath writes this slash again; left in place it would add an empty first segment.
            if (startsWithSlash(path)) path.remove_prefix(1);
            appendPath(segments, path, m_special);
            m_url.path = joinPath(segments);
        }
        m_pos = end;
        return queryAndFragment();
    }

    std::optional<Url> opaquePath() {
        const std::size_t end = endOf(false);
        m_url.path = percentEncode(std::string_view(m_in).substr(m_pos, end - m_pos), kC0ControlSet);
        m_pos = end;
        return queryAndFragment();
    }

    std::optional<Url> queryAndFragment() {
        if (!atEnd() && m_in[m_pos] == '?') {
            // The first "#" ends the query; a further "?" is part of it.
            std::size_t end = m_in.find('#', m_pos);
            if (end == std::string::npos) end = m_in.size();
            m_url.hasQuery = true;
            m_url.query = percentEncode(std::string_view(m_in).substr(m_pos + 1, end - m_pos - 1),
                                        m_special ? kSpecialQuerySet : kQuerySet);
            m_pos = end;
        }
        if (!atEnd() && m_in[m_pos] == '#') {
            m_url.hasFragment = true;
            m_url.fragment = percentEncode(rest().substr(1), kFragmentSet);
        }
        // Stays empty for a reference that took its host from the base.
        if (m_tailFrom) m_url.tailAsWritten = m_in.substr(*m_tailFrom);
        return m_url;
    }

    // A reference relative to the base, from `text` (the part after any scheme).
    std::optional<Url> relative(std::string_view text) {
        // text is the end of m_in, so its length gives its position.
        m_pos = m_in.size() - text.size();
        const Url& base = *m_base;
        const bool opaqueBase = !base.hasHost && (base.path.empty() || base.path.front() != '/');
        if (opaqueBase) {
            if (text.empty() || text.front() != '#') return std::nullopt;
            copyBase(true, true);
            return queryAndFragment();
        }
        if (text.size() >= 2 && isSlash(text[0]) && isSlash(text[1])) {
            m_pos += 2;
            if (m_special) skipSlashes();
            return authority();
        }
        // Done after the authority case, so that a reference naming its own host does not inherit
        // the base's user, password or port.
        copyBase(false, false);
        if (startsWithSlash(text)) return pathThenRest();
        if (text.empty() || text.front() == '?' || text.front() == '#') {
            // "?x" replaces the query, while "#x" and an empty reference keep it. The base's
            // fragment is not taken over.
            copyBase(true, text.empty() || text.front() == '#');
            return queryAndFragment();
        }
        auto segments = splitPath(base.path);
        // Drops what follows the last slash of the base: for "/a/b/c" and "../d" this leaves "a"
        // and "b", ".." removes "b", and the path is "/a/d".
        if (!segments.empty()) segments.pop_back();
        return pathThenRest(std::move(segments));
    }

    void copyBase(bool path, bool query) {
        const Url& base = *m_base;
        m_url.user = base.user;
        m_url.password = base.password;
        m_url.host = base.host;
        m_url.hasHost = base.hasHost;
        m_url.port = base.port;
        if (path) m_url.path = base.path;
        if (query) {
            m_url.hasQuery = base.hasQuery;
            m_url.query = base.query;
        }
    }

    // file: "file://host/path", "file:///path", "file:/path", or relative to a file base.
    std::optional<Url> file(std::string_view text) {
        m_pos = m_in.size() - text.size();
        // Set here as well, because isSlash and the path steps depend on it.
        m_special = true;
        m_url.scheme = "file";
        m_url.hasHost = true;
        if (text.size() >= 2 && isSlash(text[0]) && isSlash(text[1])) {
            m_pos += 2;
            const std::size_t end = endOf(true);
            const std::string_view hostText = std::string_view(m_in).substr(m_pos, end - m_pos);
            if (!hostText.empty()) {
                auto host = parseHost(hostText, true);
                if (!host) return std::nullopt;
                m_url.host = *host == "localhost" ? std::string() : std::move(*host);
            }
            m_hostEnd = end;
            m_tailFrom = end;
            m_pos = end;
            return pathThenRest();
        }
        const bool fileBase = m_base && m_base->scheme == "file";
        // With no file base "file:a" starts at the root and gives "/a". A leading slash replaces
        // the base's path but keeps its host.
        if (startsWithSlash(text) || !fileBase) {
            if (fileBase) m_url.host = m_base->host;
            return pathThenRest();
        }
        m_url.host = m_base->host;
        if (text.empty() || text.front() == '?' || text.front() == '#') {
            m_url.path = m_base->path;
            if (text.empty() || text.front() == '#') {
                m_url.hasQuery = m_base->hasQuery;
                m_url.query = m_base->query;
            }
            return queryAndFragment();
        }
        auto segments = splitPath(m_base->path);
        if (!segments.empty()) segments.pop_back();
        return pathThenRest(std::move(segments));
    }

    // Owns the cleaned text; the views handed between the methods point into it, so it must not
    // change during run().
    std::string m_in;
    // Borrowed, and must outlive run(); nullptr when only absolute addresses are accepted.
    const Url* m_base;
    Url m_url;
    bool m_special = false;
    // Index in m_in of the next character to read.
    std::size_t m_pos = 0;
    std::size_t m_hostEnd = 0;
    // Where tailAsWritten begins in m_in; set only when the text has an authority of its own.
    std::optional<std::size_t> m_tailFrom;
};

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    return Parser(cleaned(text), nullptr).run();
}

std::optional<Url> Url::parse(std::string_view text, const Url& base) {
    return Parser(cleaned(text), &base).run();
}

// A host holding ":" can only be IPv6 and gets its brackets back. The "/." case arises for
// "foo:/..//bar", whose path is "//bar": it is written "foo:/.//bar".
std::string Url::toString() const {
    std::string out = scheme + ":";
    if (hasHost) {
        out += "//";
        if (!user.empty() || !password.empty()) {
            out += user;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
        if (port >= 0) out += ":" + std::to_string(port);
    } else if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
        out += "/."; // keeps a path that starts with "//" from reading as an authority
    }
    out += path;
    if (hasQuery) out += "?" + query;
    if (hasFragment) out += "#" + fragment;
    return out;
}

bool Url::isSpecial() const {
    return specialScheme(scheme) != nullptr;
}

// -1 stands both for an unknown scheme and for file, which has no port.
int Url::defaultPort(std::string_view scheme) {
    const auto* special = specialScheme(scheme);
    return special ? special->port : -1;
}

int Url::effectivePort() const {
    return port >= 0 ? port : defaultPort(scheme);
}

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
    auto parsedBase = Url::parse(base);
    if (!parsedBase) return std::nullopt;
    auto resolved = Url::parse(reference, *parsedBase);
    if (!resolved) return std::nullopt;
    return resolved->toString();
}

std::string encodeUrlHost(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed || !parsed->hasHost || !parsed->isSpecial()) return std::string(url);
    // The host as written ends where the written tail begins; it starts after "//" and any user.
    const std::string text = cleaned(url);
    // The parser worked on the same cleaned text, so the tail is its exact ending and the lengths
    // can be subtracted.
    const std::size_t hostEnd = text.size() - parsed->tailAsWritten.size();
    std::size_t hostStart = text.find(':') + 1;
    while (hostStart < hostEnd && (text[hostStart] == '/' || text[hostStart] == '\\'))
        ++hostStart;
    // Searches backwards from the end of the host, so an "@" in the path or query is not mistaken
    // for the end of the user.
    if (auto at = text.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1); at != std::string::npos && at >= hostStart)
        hostStart = at + 1;
    if (hostStart > hostEnd) return std::string(url);
    const std::string_view written = std::string_view(text).substr(hostStart, hostEnd - hostStart);
    // Looks at the host as written, so an ASCII one is left alone even if the parser would rewrite
    // it, as with "0x7f.1".
    if (std::all_of(written.begin(), written.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(url);
    return text.substr(0, hostStart) + parsed->host + parsed->tailAsWritten;
}

} // namespace portico::fnd
