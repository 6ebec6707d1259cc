// The shared cookie storage of the application: cookies kept per name, domain and path, handed to
// requests only where they belong (domain, path, secure flag, expiry). Any thread (locked).
#pragma once

#include "platform/net/Cookie.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace portico::net {

class CookieJar {
public:
    using Clock = std::function<double()>; // epoch seconds

    // By default the clock is fnd::Scheduler::main().wallTime().
    explicit CookieJar(Clock clock = {});

    static CookieJar& shared();

    // Stores the cookie, replacing one of the same name, domain and path; an expired cookie
    // removes that one instead.
    void setCookie(Cookie cookie);
    // Parses and stores one Set-Cookie header received from the address; false when refused.
    bool setCookieFromHeader(std::string_view url, std::string_view header);
    void deleteCookie(std::string_view name, std::string_view domain, std::string_view path);
    void clear();

    // Cookies for a request to the address, longer paths first, then older first.
    std::vector<Cookie> cookiesForUrl(std::string_view url) const;
    // "a=1; b=2" for a request to the address; empty when none.
    std::string cookieHeaderForUrl(std::string_view url) const;
    // Every live cookie, in the order they were first stored.
    std::vector<Cookie> allCookies() const;

private:
    double now() const;

    Clock m_clock;
    mutable std::mutex m_mutex;
    std::vector<Cookie> m_cookies;
};

namespace testing {
// Empties the shared jar.
void resetCookieJar();
} // namespace testing

} // namespace portico::net
