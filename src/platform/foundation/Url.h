// Absolute URLs: parsing into parts, percent escaping with the phone platform's character sets,
// and the scheme and host checks used wherever an address comes from outside. Pure functions; any
// thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

// The parts of an absolute URL. user, password, path, query and fragment stay percent-encoded (a
// non-ASCII character in the input is encoded as UTF-8); scheme is lower case; an international
// host is in its ASCII (IDNA) form and an IPv6 host has no brackets. port is -1 when absent.
struct Url {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    int port = -1;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasHost = false; // "//" authority present (even when empty)
    bool hasQuery = false;
    bool hasFragment = false;

    // std::nullopt for a relative reference, bad percent escapes, a port out of range or a host
    // holding characters no host may hold (blanks, controls, "<>\"{}|^`\\").
    static std::optional<Url> parse(std::string_view text);
    std::string toString() const;
};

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

// An absolute http or https URL with a non-empty host.
bool isHttpUrl(std::string_view text);
// Case-insensitive: host is domain or ends with "." + domain. An empty domain matches nothing.
bool hostMatchesDomain(std::string_view host, std::string_view domain);

} // namespace portico::fnd
