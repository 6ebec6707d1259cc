/*
 * Records each analytics start with whether its key was empty, not the key itself; the channel
 * argument is ignored.
 */
#include "platform/sdk/Analytics.h"

#include "platform/sdk/SdkCalls.h"

namespace portico::sdk {

void UMConfigure::initWithAppkey(const std::string& appKey, const std::string&) {
    recordCall(std::string("UMConfigure.initWithAppkey ") + (appKey.empty() ? "unset" : "set"));
}

void BaiduMobStat::startWithAppId(const std::string& appId) {
    recordCall(std::string("BaiduMobStat.startWithAppId ") + (appId.empty() ? "unset" : "set"));
}

} // namespace portico::sdk
