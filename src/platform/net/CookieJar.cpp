/*
 * Keeps cookies in one vector behind a mutex and picks those a request should carry. Headers come
 * in through setCookieFromHeader(), which parses them and hands the result to setCookie();
 * cookieHeaderForUrl() builds its text from the copies that cookiesForUrl() returns. An expired
 * cookie is skipped on reading, but stays in the vector until it is replaced or removed.
 */
#include "platform/net/CookieJar.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>

namespace portico::net {

CookieJar::CookieJar(Clock clock) : m_clock(std::move(clock)) {}

CookieJar& CookieJar::shared() {
    static CookieJar jar;
    return jar;
}

double CookieJar::now() const {
    return m_clock ? m_clock() : fnd::Scheduler::main().wallTime();
}

void CookieJar::setCookie(Cookie cookie) {
    // Read before the lock is taken, here and in the reading methods, so a clock supplied by the
    // caller never runs with m_mutex held.
    double t = now();
    std::lock_guard lock(m_mutex);
    // At most one entry can match, because cookies are added only below, when no match was found.
    auto same = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (cookie.isExpired(t)) {
        if (same != m_cookies.end()) {
            m_cookies.erase(same);
        }
        return;
    }
    if (same != m_cookies.end()) {
        cookie.creation = same->creation; // replacing keeps the first creation time
        *same = std::move(cookie);
    } else {
        // Zero counts as not set; cookies from parseSetCookie() already carry the time they were
        // received.
        if (cookie.creation == 0) {
            cookie.creation = t;
        }
        m_cookies.push_back(std::move(cookie));
    }
}

bool CookieJar::setCookieFromHeader(std::string_view url, std::string_view header) {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || !parsed->isHttp()) {
        return false;
    }
    auto cookie = parseSetCookie(header, *parsed, now());
    if (!cookie) {
        return false;
    }
    setCookie(std::move(*cookie));
    return true;
}

void CookieJar::deleteCookie(std::string_view name, std::string_view domain, std::string_view path) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_cookies,
                  [&](const Cookie& c) { return c.name == name && c.domain == domain && c.path == path; });
}

void CookieJar::clear() {
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

std::vector<Cookie> CookieJar::cookiesForUrl(std::string_view url) const {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || !parsed->isHttp()) {
        return {};
    }
    double t = now();
    std::vector<Cookie> result;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& c : m_cookies) {
            if (!c.isExpired(t) && c.matches(*parsed)) {
                result.push_back(c);
            }
        }
    }
    // /a/b goes before /a, and of two cookies for / the one created at 5 goes before the one
    // created at 9. Equal times keep the order of storage, as the sort is stable.
    std::stable_sort(result.begin(), result.end(), [](const Cookie& a, const Cookie& b) {
        if (a.path.size() != b.path.size()) {
            return a.path.size() > b.path.size();
        }
        return a.creation < b.creation;
    });
    return result;
}

std::string CookieJar::cookieHeaderForUrl(std::string_view url) const {
    std::string header;
    for (const auto& c : cookiesForUrl(url)) {
        if (!header.empty()) {
            header += "; ";
        }
        header += c.name + "=" + c.value;
    }
    return header;
}

std::vector<Cookie> CookieJar::allCookies() const {
    double t = now();
    std::lock_guard lock(m_mutex);
    std::vector<Cookie> result;
    for (const auto& c : m_cookies) {
        if (!c.isExpired(t)) {
            result.push_back(c);
        }
    }
    return result;
}

namespace testing {
void resetCookieJar() {
    CookieJar::shared().clear();
}
} // namespace testing

} // namespace portico::net
