// Stand-ins for the two analytics SDKs: started once with an app key. Nothing is collected or sent
// on this system.
//
// Threads: main queue.
#pragma once

#include <string>

namespace portico::sdk {

class UMConfigure {
public:
    static void initWithAppkey(const std::string& appKey, const std::string& channel);
};

class BaiduMobStat {
public:
    static void startWithAppId(const std::string& appId);
};

} // namespace portico::sdk
