// Stand-in for the push-notification SDK. There is no push service for this application on Linux:
// set-up is accepted, registration for remote notifications never yields a device token and no
// notification arrives, as with the real SDK on a device without push service.
//
// Threads: main queue.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace portico::sdk {

class JPUSHService {
public:
    // Notification types: badge 1, sound 2, alert 4.
    static void registerForRemoteNotificationConfig(int types);
    static void setupWithOption(const fnd::Value& launchOptions, const std::string& appKey,
                                const std::string& channel, bool apsForProduction);
    static void resetBadge();
    // The registration identifier; empty while the service has not registered (always, here).
    static std::string registrationID();
    static bool isSetUp();
};

} // namespace portico::sdk
