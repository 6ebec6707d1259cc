// Absolute URLs: the one parser of the application, percent escaping with the phone platform's
// character sets, and the scheme and host checks used wherever an address comes from outside. Pure
// functions; any thread.
//
// Addresses are read the way browsers read them (the WHATWG URL standard), so that what we check
// is what the engine and libcurl will fetch: in http, https, ws, wss, ftp and file addresses a "\"
// is a "/" ("http://evil.test\@example.com/" is the host evil.test), hosts are percent-decoded,
// mapped to their ASCII (IDNA) form and lower-cased, numeric IPv4 forms ("0x7f.1") become dotted
// ones, default ports are dropped and "." and ".." path segments are resolved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

// The parts of an absolute URL. user, password, path, query and fragment are percent-encoded (a
// non-ASCII character in the input is encoded as UTF-8); scheme is lower case. For the special
// schemes the host is in its ASCII form and an IPv6 host has no brackets; other schemes keep their
// host as written (percent-encoded). port is -1 when absent or the scheme's default.
struct Url {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    int port = -1;
    std::string path; // special schemes: always starts with "/"
    std::string query;
    std::string fragment;
    bool hasHost = false; // "//" authority present (even when empty)
    bool hasQuery = false;
    bool hasFragment = false;

    // The address as written from the end of its host on: ":" and the port when one was written,
    // then path, query and fragment, none of them normalised (blanks and line breaks that a browser
    // drops are dropped). Empty when the text names no host of its own.
    std::string tailAsWritten;

    // std::nullopt for a relative reference, a port out of range or not a number, a host holding
    // characters no host may hold, a special address without host, or a host that is no IDNA name.
    static std::optional<Url> parse(std::string_view text);
    // The reference resolved against base, as a browser resolves a link or a redirect.
    static std::optional<Url> parse(std::string_view text, const Url& base);
    std::string toString() const;

    bool isSpecial() const;
    bool isHttp() const { return scheme == "http" || scheme == "https"; }
    bool isSecure() const { return scheme == "https"; }
    // port, or the scheme's default port when none is given (-1 when the scheme has none).
    int effectivePort() const;
    static int defaultPort(std::string_view scheme);
};

// The reference resolved against the base address, written back; std::nullopt when either fails.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

// The URL text with only its host replaced by the ASCII (IDNA) form; everything else stays as
// written. A text without an authority, or whose host cannot be converted, comes back unchanged.
std::string encodeUrlHost(std::string_view url);

// The characters each part may hold unescaped (ASCII only; everything else is escaped as UTF-8).
inline constexpr std::string_view kUrlQueryAllowed =
    "!$&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
inline constexpr std::string_view kUrlFragmentAllowed =
    "!$&'()*+,-./0123456789:;=?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
inline constexpr std::string_view kUrlHostAllowed =
    "!$&'()*+,-.0123456789:;=ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz~";
inline constexpr std::string_view kUrlPathAllowed =
    "!$&'()*+,-./0123456789:=@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
inline constexpr std::string_view kUrlUserAllowed =
    "!$&'()*+,-.0123456789;=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
// Letters, digits and "-._~": what a value inside a query parameter may hold unescaped.
inline constexpr std::string_view kUrlUnreserved =
    "-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";

// Every byte not in allowed becomes "%XX" (upper-case hex); NUL and non-ASCII bytes always do.
std::string percentEncode(std::string_view text, std::string_view allowed);
// Escapes only what an address cannot hold (controls, blanks, non-ASCII bytes, " < > \ ^ ` { | } and
// a "%" that does not start a valid "%XX"); valid escapes stay as they are, so escaping twice
// changes nothing.
std::string percentEncodeKeepingEscapes(std::string_view text);
// "%XX" sequences to bytes ("+" stays "+"); std::nullopt for a broken escape or a result that is
// not UTF-8 (an escaped NUL is kept: callers that make paths or C strings refuse it themselves).
std::optional<std::string> percentDecode(std::string_view text);
// The same without the UTF-8 check (for texts in other encodings).
std::optional<std::string> percentDecodeBytes(std::string_view text);
// The web's reading of an address part: "%XX" to bytes, and a "%" that two hex digits do not
// follow kept as it stands.
std::string percentDecodeLeniently(std::string_view text);
// The byte of the escape "%XX" at text[at]; std::nullopt when none starts there.
std::optional<char> percentEscapeAt(std::string_view text, std::size_t at);

// What a log line may tell of an address from outside: its scheme and host ("https://shop.example.com"),
// or "mailto:" for one without a host, never its user, path or query, which may hold a token; "an
// address of no known form" when it does not parse.
std::string addressForLog(std::string_view text);

// An absolute http or https URL (which always has a host).
bool isHttpUrl(std::string_view text);
// Case-insensitive: host is domain or ends with "." + domain. An empty domain matches nothing.
bool hostMatchesDomain(std::string_view host, std::string_view domain);
// A dotted IPv4 address or an IPv6 address (without brackets).
bool isIpAddress(std::string_view host);

} // namespace portico::fnd
