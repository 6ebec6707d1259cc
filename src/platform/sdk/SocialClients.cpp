#include "platform/sdk/SocialClients.h"

#include "platform/sdk/SdkCalls.h"

#include <atomic>

namespace portico::sdk {

namespace {
std::atomic<bool> g_wxRegistered{false};
}

bool WXApi::registerApp(const std::string& appId, const std::string& universalLink) {
    recordCall(std::string("WXApi.registerApp ") + (appId.empty() ? "unset" : "set") +
               " link=" + (universalLink.empty() ? "unset" : "set"));
    g_wxRegistered = !appId.empty();
    return g_wxRegistered;
}

bool WXApi::isWXAppInstalled() {
    return false;
}
bool WXApi::isRegistered() {
    return g_wxRegistered;
}

void WeiboSDK::enableDebugMode(bool enabled) {
    recordCall(std::string("WeiboSDK.enableDebugMode ") + (enabled ? "1" : "0"));
}

bool WeiboSDK::registerApp(const std::string& appKey) {
    recordCall(std::string("WeiboSDK.registerApp ") + (appKey.empty() ? "unset" : "set"));
    return !appKey.empty();
}

bool WeiboSDK::isWeiboAppInstalled() {
    return false;
}

bool QQApiInterface::isQQInstalled() {
    return false;
}

} // namespace portico::sdk
