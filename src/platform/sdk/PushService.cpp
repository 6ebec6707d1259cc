#include "platform/sdk/PushService.h"

#include "platform/foundation/Log.h"
#include "platform/sdk/SdkCalls.h"

#include <atomic>

namespace portico::sdk {

namespace {
std::atomic<bool> g_setUp{false};
}

void JPUSHService::registerForRemoteNotificationConfig(int types) {
    recordCall("JPUSHService.registerForRemoteNotificationConfig types=" + std::to_string(types));
}

void JPUSHService::setupWithOption(const fnd::Value&, const std::string& appKey, const std::string&,
                                   bool apsForProduction) {
    recordCall(std::string("JPUSHService.setupWithOption appKey=") + (appKey.empty() ? "unset" : "set") +
               " production=" + (apsForProduction ? "1" : "0"));
    g_setUp = true;
    log::info("push", "push service unavailable on this system; no device token will arrive");
}

void JPUSHService::resetBadge() {
    recordCall("JPUSHService.resetBadge");
}

std::string JPUSHService::registrationID() {
    return {};
}

bool JPUSHService::isSetUp() {
    return g_setUp;
}

} // namespace portico::sdk
