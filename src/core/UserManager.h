// What the native side knows about the user signed in on the customer's site: whether a user is
// signed in, the name and head image, and the cookie string of the site.
//
// Threads: `cookieString` is written on the main thread and read by requests on workers, so it is
// read and written through a lock (cookieString() / setCookieString()); the other properties are
// main queue only.
#pragma once

#include "platform/net/Cookie.h"
#include "platform/webview/HTTPCookie.h"
#include "settings/CustomerSitePolicy.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace portico {

class UserManager {
public:
    static UserManager& shareInstance();

    std::string uid;
    std::string name;
    std::string headImageUrl;
    std::string phone;
    std::string userLevel;
    std::string level_name;
    float userRebate = 0;
    bool isLogin = false;

    // "name=value;" pairs of the site's cookies, as the web container last built them; empty until
    // the first navigation answer.
    std::string cookieString() const;
    void setCookieString(std::string cookieString);

    // The site's cookies as the web view's store holds them: sets `cookieString` from them and puts
    // them into the shared cookie jar, from which every request takes the cookies of its own address
    // (so a request to another host never carries them). For the customer's site the jar's cookies
    // are replaced: one the site deleted or that expired is removed from the jar too.
    void setSiteCookies(const std::vector<webview::HTTPCookie>& cookies);
    // "name=value;" for each distinct name (the last value of a name is kept), in name order.
    static std::string cookieStringOf(const std::vector<webview::HTTPCookie>& cookies);
    // Whether a cookie of that domain goes with requests to the customer's site (a site host, one of
    // its subdomains, or a domain above a site host).
    static bool servesSite(const std::string& cookieDomain, const CustomerSitePolicy& site);
    // The web view's cookie as the HTTP client's cookie.
    static net::Cookie netCookieOf(const webview::HTTPCookie& cookie);

private:
    mutable std::mutex m_mutex;
    std::string m_cookieString;
};

namespace testing {
// Forgets the shared instance; the next shareInstance() makes a fresh one.
void resetUserManager();
} // namespace testing

} // namespace portico
