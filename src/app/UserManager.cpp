/*
 * Creates the one shared UserManager on first use and guards its cookie text with a lock of its
 * own, separate from the one for the instance.
 */
#include "app/UserManager.h"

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

namespace testing {
void resetUserManager() {
    std::lock_guard lock(g_instanceMutex);
    // References obtained from shareInstance before this are dangling afterwards.
    g_instance.reset();
}
} // namespace testing

} // namespace portico
