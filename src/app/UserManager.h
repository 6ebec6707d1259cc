// What the native side knows about the user signed in on the customer's site: whether a user is
// signed in, the name and head image, and the cookie string of the site.
//
// Threads: `cookieString` is written on the main thread and read by requests on workers, so it is
// read and written through a lock (cookieString() / setCookieString()); the other properties are
// main queue only.
#pragma once

#include <memory>
#include <mutex>
#include <string>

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

private:
    mutable std::mutex m_mutex;
    std::string m_cookieString;
};

namespace testing {
// Forgets the shared instance; the next shareInstance() makes a fresh one.
void resetUserManager();
} // namespace testing

} // namespace portico
