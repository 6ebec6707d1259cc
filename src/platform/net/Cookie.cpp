/*
 * Turns Set-Cookie text into a Cookie and decides which addresses a cookie goes to.
 * parseSetCookie() first gathers the attributes and settles expiry, domain and path only after the
 * loop, since each depends on which attributes were present. Cookie::matches() later applies
 * domainMatches() and pathMatches() to a request address. These functions compare text as given,
 * so hosts and domains must come in the same case.
 */
#include "platform/net/Cookie.h"

#include "platform/net/PublicSuffix.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>

namespace portico::net {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The colon (0x3A) and the digits lie outside these ranges, so 10:20:30 stays one token, while
// Tue,05-Mar-24 breaks into four.
bool isDelimiter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

// Leading digits of a token: between min and max of them, then only non-digits.
std::optional<int> digits(std::string_view token, size_t min, size_t max) {
    size_t n = 0;
    while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n]))) {
        ++n;
    }
    // Too many digits reject the token instead of being cut: with 1 to 2 allowed, 6th gives 6 but
    // 2024 gives nothing, which lets a four-digit year pass by the day. The upper bound also keeps
    // std::stoi in range.
    if (n < min || n > max) {
        return std::nullopt;
    }
    return std::stoi(std::string(token.substr(0, n)));
}

} // namespace

bool domainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) {
        return true;
    }
    if (domain.empty() || host.size() <= domain.size() || fnd::isIpAddress(host)) {
        return false;
    }
    return host.substr(host.size() - domain.size()) == domain && host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) {
        return true;
    }
    if (requestPath.size() > cookiePath.size() && requestPath.substr(0, cookiePath.size()) == cookiePath) {
        // The prefix has to end at a segment border: /docs covers /docs/a but not /docsold, and
        // /docs/ covers /docs/a through its own final slash.
        return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
    }
    return false;
}

std::string defaultCookiePath(std::string_view requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') {
        return "/";
    }
    auto slash = requestPath.rfind('/');
    if (slash == 0) {
        return "/";
    }
    // Drops the last slash and what follows: /a/b and /a/ both give /a. A lone leading slash, as
    // in /a, was answered with / above.
    return std::string(requestPath.substr(0, slash));
}

// Splits the text into tokens and lets each one fill the first free slot it fits, tried in the
// order time, day, month, year; tokens that fit none, such as a weekday or GMT, are passed over.
// In Tue, 05 Mar 24 10:20:30 the 05 becomes the day, Mar the month, and 24 the year because the
// day is already taken.
std::optional<double> parseCookieDate(std::string_view text) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(text[i])) {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && !isDelimiter(text[i])) {
            ++i;
        }
        if (i > start) {
            tokens.push_back(text.substr(start, i - start));
        }
    }
    std::optional<int> hour, minute, second, day, month, year;
    for (auto token : tokens) {
        if (!hour) {
            // hh:mm:ss
            auto c1 = token.find(':');
            auto c2 = c1 == std::string_view::npos ? c1 : token.find(':', c1 + 1);
            if (c2 != std::string_view::npos) {
                auto h = digits(token.substr(0, c1), 1, 2);
                auto m = digits(token.substr(c1 + 1, c2 - c1 - 1), 1, 2);
                auto s = digits(token.substr(c2 + 1), 1, 2);
                // digits() accepts trailing text, so the hour and minute parts are also held to
                // two characters; the seconds may carry more, as in 10:20:30Z.
                if (h && m && s && c1 <= 2 && c2 - c1 - 1 <= 2) {
                    hour = h;
                    minute = m;
                    second = s;
                    continue;
                }
            }
        }
        if (!day) {
            if (auto d = digits(token, 1, 2)) {
                day = d;
                continue;
            }
        }
        // Only the first three letters count, so March and mar both give 3.
        if (!month && token.size() >= 3) {
            std::string prefix = lower(token.substr(0, 3));
            bool found = false;
            for (int m = 0; m < 12; ++m) {
                if (prefix == kMonths[m]) {
                    month = m + 1;
                    found = true;
                    break;
                }
            }
            if (found) {
                continue;
            }
        }
        if (!year) {
            if (auto y = digits(token, 2, 4)) {
                year = y;
                continue;
            }
        }
    }
    // minute and second are set together with hour, so testing hour covers all three.
    if (!hour || !day || !month || !year) {
        return std::nullopt;
    }
    // Two-digit years are split at 70: 70 to 99 become 1970 to 1999, 00 to 69 become 2000 to 2069.
    // A three-digit year stays as it is and fails the 1601 check below.
    if (*year >= 70 && *year <= 99) {
        *year += 1900;
    } else if (*year >= 0 && *year <= 69) {
        *year += 2000;
    }
    if (*day < 1 || *day > 31 || *year < 1601 || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm() reads the fields as UTC, unlike mktime(), so the time zone of the process has no
    // effect.
    return static_cast<double>(timegm(&tm));
}

bool Cookie::matches(const fnd::Url& url) const {
    if (hostOnly ? url.host != domain : !domainMatches(url.host, domain)) {
        return false;
    }
    if (!pathMatches(url.path, path)) {
        return false;
    }
    return !secure || url.isSecure();
}

std::optional<Cookie> parseSetCookie(std::string_view header, const fnd::Url& url, double now) {
    auto semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    // Only the first equals sign splits, so a=b=c gives the name a and the value b=c. The value
    // may be empty, the name may not.
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    Cookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    cookie.value = std::string(trim(pair.substr(equals + 1)));
    if (cookie.name.empty()) {
        return std::nullopt;
    }
    cookie.creation = now;

    std::optional<double> maxAgeExpiry;
    std::optional<double> expiresExpiry;
    std::string domainAttribute;
    std::string pathAttribute;
    // A repeated attribute overwrites the earlier one. A malformed Max-Age or an empty Domain is
    // passed over and leaves the earlier value, while an unreadable Expires or a Path without a
    // leading slash wipes it.
    while (!attributes.empty()) {
        auto next = attributes.find(';');
        std::string_view av = attributes.substr(0, next);
        // Moves on before the piece is looked at, so the continue statements below can't repeat
        // the same piece forever.
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        auto eq = av.find('=');
        std::string name = lower(trim(av.substr(0, eq)));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : trim(av.substr(eq + 1));
        if (name == "expires") {
            expiresExpiry = parseCookieDate(value);
        } else if (name == "max-age") {
            if (value.empty() ||
                !(value.front() == '-' || std::isdigit(static_cast<unsigned char>(value.front())))) {
                continue;
            }
            bool negative = value.front() == '-';
            std::string_view number = negative ? value.substr(1) : value;
            if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                })) {
                continue;
            }
            // More than 12 digits count as 1e12 seconds, which keeps std::stod from seeing a
            // number out of its range.
            double seconds = number.size() > 12 ? 1e12 : std::stod(std::string(number));
            // With now = 1000, a value of 60 gives 1060. Zero or a negative number gives 0.0, long
            // past, which makes CookieJar::setCookie() remove the stored cookie.
            maxAgeExpiry = negative || seconds <= 0 ? 0.0 : now + seconds;
        } else if (name == "domain") {
            if (value.empty()) {
                continue;
            }
            if (value.front() == '.') {
                value.remove_prefix(1);
            }
            domainAttribute = lower(value);
        } else if (name == "path") {
            if (!value.empty() && value.front() == '/') {
                pathAttribute = std::string(value);
            } else {
                pathAttribute.clear();
            }
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "httponly") {
            cookie.httpOnly = true;
        }
    }
    // Max-Age beats Expires whatever their order in the header; with neither usable, the cookie
    // ends with the session.
    if (maxAgeExpiry) {
        cookie.expires = maxAgeExpiry;
    } else if (expiresExpiry) {
        cookie.expires = expiresExpiry;
    }
    if (!domainAttribute.empty() && isPublicSuffix(domainAttribute)) {
        // As browsers do: nobody sets a cookie for a whole public suffix; a host that is itself one
        // keeps the cookie for itself alone.
        if (domainAttribute != url.host) {
            return std::nullopt;
        }
        domainAttribute.clear();
    }
    if (domainAttribute.empty()) {
        cookie.hostOnly = true;
        cookie.domain = url.host;
    } else {
        if (!domainMatches(url.host, domainAttribute)) {
            return std::nullopt;
        }
        // An IP address only ever names itself.
        cookie.hostOnly = fnd::isIpAddress(url.host);
        cookie.domain = cookie.hostOnly ? url.host : domainAttribute;
    }
    cookie.path = pathAttribute.empty() ? defaultCookiePath(url.path) : pathAttribute;
    // A cookie marked secure may only be set from a secure address.
    if (cookie.secure && !url.isSecure()) {
        return std::nullopt;
    }
    return cookie;
}

} // namespace portico::net
