#include "platform/foundation/Url.h"

#include "platform/foundation/Utf8.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace portico::fnd {

namespace {

std::string take(char* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

bool validHost(std::string_view host) {
    for (unsigned char c : host) {
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::string_view("<>\"{}|^`\\/?#@").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    std::string input(text);
    if (input.find('\0') != std::string::npos) return std::nullopt;
    char *scheme = nullptr, *user = nullptr, *password = nullptr, *authParams = nullptr, *host = nullptr,
         *path = nullptr, *query = nullptr, *fragment = nullptr;
    int port = -1;
    GError* error = nullptr;
    gboolean ok = g_uri_split_with_user(
        input.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_HAS_PASSWORD), &scheme, &user, &password,
        &authParams, &host, &port, &path, &query, &fragment, &error);
    if (!ok) {
        g_clear_error(&error);
        for (char* part : {scheme, user, password, authParams, host, path, query, fragment})
            g_free(part);
        return std::nullopt;
    }
    Url url;
    url.hasHost = host != nullptr;
    url.hasQuery = query != nullptr;
    url.hasFragment = fragment != nullptr;
    url.scheme = take(scheme);
    url.user = take(user);
    url.password = take(password);
    g_free(authParams);
    url.host = take(host);
    url.port = port;
    url.path = take(path);
    url.query = take(query);
    url.fragment = take(fragment);
    if (url.scheme.empty() || !validHost(url.host)) return std::nullopt;
    return url;
}

std::string Url::toString() const {
    // GLib puts an IPv6 host back between brackets.
    char* joined = g_uri_join_with_user(
        GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_HAS_PASSWORD), scheme.c_str(),
        user.empty() ? nullptr : user.c_str(), password.empty() ? nullptr : password.c_str(), nullptr,
        hasHost ? host.c_str() : nullptr, port, path.c_str(), hasQuery ? query.c_str() : nullptr,
        hasFragment ? fragment.c_str() : nullptr);
    return take(joined);
}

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
    if (!bytes || !isValidUTF8(*bytes)) return std::nullopt;
    return bytes;
}

bool isHttpUrl(std::string_view text) {
    auto url = Url::parse(text);
    return url && (url->scheme == "http" || url->scheme == "https") && !url->host.empty();
}

bool hostMatchesDomain(std::string_view host, std::string_view domain) {
    if (domain.empty() || host.size() < domain.size()) return false;
    auto equal = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return lower(x) == lower(y); });
    };
    if (host.size() == domain.size()) return equal(host, domain);
    std::size_t cut = host.size() - domain.size();
    return host[cut - 1] == '.' && equal(host.substr(cut), domain);
}

} // namespace portico::fnd
