// One HTTP cookie and the matching rules of RFC 6265. Any thread.
#pragma once

#include "platform/foundation/Url.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico::net {

struct Cookie {
    std::string name;
    std::string value;
    std::string domain; // lower case, no leading dot
    std::string path = "/";
    bool hostOnly = true;          // no Domain attribute: only the exact host
    bool secure = false;           // only over https
    bool httpOnly = false;         // never visible to page scripts
    std::optional<double> expires; // seconds since the Unix epoch; none: ends with the session
    double creation = 0;

    bool isExpired(double now) const { return expires && *expires <= now; }
    // Whether this cookie goes with a request for the address (domain, path, secure flag).
    bool matches(const fnd::Url& url) const;
};

// Parses one Set-Cookie header received from `url` at `now` (epoch seconds). std::nullopt when the
// header is malformed or names a domain that the answering host may not set.
std::optional<Cookie> parseSetCookie(std::string_view header, const fnd::Url& url, double now);

// RFC 6265 5.1.3 and 5.1.4.
bool domainMatches(std::string_view host, std::string_view domain);
bool pathMatches(std::string_view requestPath, std::string_view cookiePath);
// The default path of a request path (RFC 6265 5.1.4).
std::string defaultCookiePath(std::string_view requestPath);
// A cookie date (RFC 6265 5.1.1) as epoch seconds.
std::optional<double> parseCookieDate(std::string_view text);

} // namespace portico::net
