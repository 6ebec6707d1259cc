// Stand-ins for the two advertising SDKs' registration. Registration is local in both SDKs and
// succeeds; no advertisement can be loaded on this system (the load calls, when a page asks for
// them, fail as the SDKs do without a network fill).
//
// Threads: main queue.
#pragma once

#include <string>

namespace portico::sdk {

// The first advertising SDK.
class BUAdSDKManager {
public:
    static void setAppID(const std::string& appId);
    static std::string appID();
};

// The second advertising SDK.
class GDTSDKConfig {
public:
    // Answers whether the registration succeeded.
    static bool registerAppId(const std::string& appId);
};

} // namespace portico::sdk
