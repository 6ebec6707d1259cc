// Stand-in for the push-notification SDK. There is no push service for this application on Linux:
// set-up is accepted, registration for remote notifications never yields a device token and no
// notification arrives, as with the real SDK on a device without push service. Tags and the alias
// are kept in the user defaults ("JPUSHTags", "JPUSHAlias") and every request reports the response
// code 0 (tests may script another); the registration identifier stays empty.
//
// Threads: main queue; completions run later on the main queue.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <set>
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

    // Completions of the tag and alias requests: the response code, what the request carried and
    // its sequence number.
    using TagsCompletion = std::function<void(long code, const std::set<std::string>& tags, long seq)>;
    using AliasCompletion = std::function<void(long code, const std::string& alias, long seq)>;
    // Adds the tags to the device's tag set.
    static void addTags(const std::set<std::string>& tags, TagsCompletion completion, long seq);
    // Replaces the device's tag set.
    static void setTags(const std::set<std::string>& tags, TagsCompletion completion, long seq);
    static void setAlias(const std::string& alias, AliasCompletion completion, long seq);
    // The registration identifier by completion (the response code, the identifier).
    static void
    registrationIDCompletionHandler(std::function<void(long code, const std::string& id)> completion);
    // The tags and alias the device has now.
    static std::set<std::string> currentTags();
    static std::string currentAlias();
};

namespace testing {
// The response code the next requests report (0 until set); resetPush() puts 0 back.
void setPushResponseCode(long code);
void resetPush();
} // namespace testing

} // namespace portico::sdk
