/*
 * Records each registration only as "set" or "unset", so the id's text stays out of the call
 * record. Just the first SDK's id is kept, behind a lock, for appID() to return a copy.
 */
#include "platform/sdk/AdSdks.h"

#include "platform/sdk/SdkCalls.h"

#include <mutex>

namespace portico::sdk {

namespace {
std::mutex g_lock;
std::string g_buAppId;
} // namespace

void BUAdSDKManager::setAppID(const std::string& appId) {
    recordCall(std::string("BUAdSDKManager.setAppID ") + (appId.empty() ? "unset" : "set"));
    std::lock_guard lock(g_lock);
    g_buAppId = appId;
}

std::string BUAdSDKManager::appID() {
    std::lock_guard lock(g_lock);
    return g_buAppId;
}

bool GDTSDKConfig::registerAppId(const std::string& appId) {
    recordCall(std::string("GDTSDKConfig.registerAppId ") + (appId.empty() ? "unset" : "set"));
    return !appId.empty();
}

} // namespace portico::sdk
