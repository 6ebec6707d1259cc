// The parts of an http(s) address that the HTTP client and the cookie jar need. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace portico::net {

struct HttpUrl {
    std::string scheme; // lower case
    std::string host;   // lower case, without brackets for IPv6
    int port = 0;       // the explicit or default port
    std::string path;   // "/" when empty; no query or fragment
    std::string query;  // without "?"

    // Parses an absolute address; std::nullopt when it has no scheme or no host.
    static std::optional<HttpUrl> parse(std::string_view url);
    bool isHttp() const { return scheme == "http" || scheme == "https"; }
    bool isSecure() const { return scheme == "https"; }
};

// An address relative to a base, resolved as a browser does (for redirects).
std::optional<std::string> resolveUrl(std::string_view base, std::string_view relative);

// True for a dotted IPv4 address or an IPv6 address.
bool isIpAddress(std::string_view host);

} // namespace portico::net
