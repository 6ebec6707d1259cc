/*
 * Keeps one user record for the process and carries the web view's cookies over to native
 * requests. Cookies come in through setSiteCookies, which first clears the shared jar of what
 * belongs to the customer's site, then stores the converted cookies and finally rebuilds the
 * cookie string. Two separate locks are in use: one for creating and resetting the instance, one
 * for the cookie string alone.
 */
#include "core/UserManager.h"

#include "platform/foundation/Url.h"
#include "platform/net/CookieJar.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace portico {

namespace {
std::mutex g_instanceMutex;
std::unique_ptr<UserManager> g_instance;
} // namespace

UserManager& UserManager::shareInstance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = std::make_unique<UserManager>();
    }
    // The reference is used after the lock is released; it stays valid until
    // testing::resetUserManager() destroys the object.
    return *g_instance;
}

std::string UserManager::cookieString() const {
    std::lock_guard lock(m_mutex);
    return m_cookieString;
}

void UserManager::setCookieString(std::string cookieString) {
    std::lock_guard lock(m_mutex);
    m_cookieString = std::move(cookieString);
}

// The map both sorts the names and lets a later value overwrite an earlier one: a=1, b=2, a=3
// gives "a=3;b=2;".
std::string UserManager::cookieStringOf(const std::vector<webview::HTTPCookie>& cookies) {
    std::map<std::string, std::string> pairs;
    for (const auto& cookie : cookies) {
        pairs[cookie.name] = cookie.value;
    }
    std::string text;
    for (const auto& [name, value] : pairs) {
        text += name + "=" + value + ";";
    }
    return text;
}

bool UserManager::servesSite(const std::string& cookieDomain, const CustomerSitePolicy& site) {
    if (site.allowsHost(cookieDomain)) return true;
    for (const auto& host : site.hosts())
        if (fnd::hostMatchesDomain(host, cookieDomain)) return true;
    return false;
}

net::Cookie UserManager::netCookieOf(const webview::HTTPCookie& cookie) {
    net::Cookie c;
    c.name = cookie.name;
    c.value = cookie.value;
    std::string domain = cookie.domain;
    // A leading dot marks a cookie shared with subdomains: ".Example.com" is stored as
    // "example.com" with hostOnly false, while "example.com" stays bound to that one host. The
    // empty test must come first, as front() needs a character.
    c.hostOnly = domain.empty() || domain.front() != '.';
    if (!c.hostOnly) {
        domain.erase(domain.begin());
    }
    std::transform(domain.begin(), domain.end(), domain.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    c.domain = domain;
    c.path = cookie.path.empty() ? "/" : cookie.path;
    c.secure = cookie.secure;
    c.httpOnly = cookie.HTTPOnly;
    c.expires = cookie.expiresDate;
    return c;
}

void UserManager::setSiteCookies(const std::vector<webview::HTTPCookie>& cookies) {
    auto& jar = net::CookieJar::shared();
    // The web view's store is the truth for the customer's site: what the jar holds for it goes, so
    // a cookie the site deleted (a sign-out) or that expired does not live on in the helper's requests.
    const auto site = CustomerSitePolicy::current();
    for (const auto& held : jar.allCookies())
        if (servesSite(held.domain, *site)) jar.deleteCookie(held.name, held.domain, held.path);
    // Must follow the removal above, which would otherwise delete the fresh cookies too.
    for (const auto& cookie : cookies) {
        if (!cookie.name.empty() && !cookie.domain.empty()) {
            jar.setCookie(netCookieOf(cookie));
        }
    }
    setCookieString(cookieStringOf(cookies));
}

namespace testing {
void resetUserManager() {
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}
} // namespace testing

} // namespace portico
