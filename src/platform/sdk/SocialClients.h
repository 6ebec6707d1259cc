// Stand-ins for the registration of the WeChat and Weibo client SDKs and the QQ installed check. Registration
// is local and succeeds with an identifier; the client applications are never installed on this system, so
// the installed checks answer NO, as the SDKs do on a device without those apps.
//
// Threads: any thread (locked), as the start-up registers them on a global queue.
#pragma once

#include <string>

namespace portico::sdk {

class WXApi {
public:
    static bool registerApp(const std::string& appId, const std::string& universalLink);
    static bool isWXAppInstalled();
    static bool isRegistered();
};

class WeiboSDK {
public:
    static void enableDebugMode(bool enabled);
    static bool registerApp(const std::string& appKey);
    static bool isWeiboAppInstalled();
};

class QQApiInterface {
public:
    static bool isQQInstalled();
};

} // namespace portico::sdk
