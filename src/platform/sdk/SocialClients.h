// Stand-ins for the WeChat, Weibo and QQ client SDKs. Registration is local and succeeds with an
// identifier; whether a client application is installed, and what it answers, comes from the SDK
// script (SdkScript): by default none is installed, as on a device without those apps.
//
// WeChat: a request sent is answered by the script (or the user, through the asker) and comes back
// as an address of the application's own WeChat scheme ("wx<app id>://"), through the application's
// incoming-URL handling, to handleOpenURL. Only an address carrying the nonce of a request still
// outstanding is taken; its response then goes to the delegate.
//
// Threads: registration and the installed checks on any thread (locked), as the start-up registers
// them on a global queue; sending and handling on the main queue.
#pragma once

#include "platform/sdk/WeChatMessages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace portico::sdk {

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onResp(const WXResponse& response) = 0;
};

class WXApi {
public:
    static bool registerApp(const std::string& appId, const std::string& universalLink);
    static bool isWXAppInstalled();
    static bool isRegistered();

    // Sends a request to the client. False (and nothing comes back) when the SDK is not registered,
    // the client is not installed or no nonce could be made.
    static bool sendReq(const WXRequest& request);
    // Takes an address the client handed back: true when it is a hand-back of an outstanding request,
    // whose response then goes to the delegate; false for any other address (left to the next
    // handler). A stale, repeated or foreign hand-back is refused.
    static bool handleOpenURL(const std::string& url, WXApiDelegate& delegate);
};

// Weibo: a request sent is answered by the script (or the user) and comes back as an address of the
// application's own Weibo scheme ("wb<app key>://"), taken by handleOpenURL like WeChat's.
struct WBRequest {
    enum class Kind { Authorize, SendMessage };
    Kind kind = Kind::Authorize;
    std::string redirectURI;
    std::string scope;
    std::string text; // the message's text (shares)
    std::size_t imageBytes = 0;
};

struct WBResponse {
    enum class Kind { Authorize, SendMessage };
    Kind kind = Kind::Authorize;
    int statusCode = 0; // 0 success, -1 cancelled, other failures
    std::string accessToken;
    std::string userID;
    std::string refreshToken;
};

class WeiboSDKDelegate {
public:
    virtual ~WeiboSDKDelegate() = default;
    virtual void didReceiveWeiboResponse(const WBResponse& response) = 0;
};

class WeiboSDK {
public:
    static void enableDebugMode(bool enabled);
    static bool registerApp(const std::string& appKey);
    static bool isWeiboAppInstalled();
    // False (and nothing comes back) when the SDK is not registered, the client is not installed or
    // no nonce could be made.
    static bool sendRequest(const WBRequest& request);
    static bool handleOpenURL(const std::string& url, WeiboSDKDelegate& delegate);
};

// QQ: an authorisation or a share asked of the client is answered by the script (or the user) and
// comes back as an address of the application's own QQ scheme ("tencent<app id>://"), taken by
// handleOpenURL like WeChat's. An authorisation that succeeds leaves the session's access token and
// open id in TencentOAuth.
class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
};

class TencentOAuth {
public:
    // initWithAppId: the app id (QQ's id from the Info.plist) the client hands back to.
    static void initWithAppId(const std::string& appId);
    static std::string appId();
    // Asks the client to authorise the permissions. False (and nothing comes back) when there is no
    // app id, no client or no nonce.
    static bool authorize(const std::vector<std::string>& permissions);
    // The session of the last successful authorisation (empty before one).
    static std::string accessToken();
    static std::string openId();
    static bool HandleOpenURL(const std::string& url, TencentSessionDelegate& delegate);
};

// A share request: a news item (link, title, text, preview picture), a picture, or QZone's picture
// array.
struct QQRequest {
    enum class Kind { News, Image, ImageArrayForQZone };
    Kind kind = Kind::News;
    int cflag = 0; // 1: the news item goes to QZone
    std::string url;
    std::string title;
    std::string description;
    std::vector<std::uint8_t> imageData; // the news preview, the picture, or QZone's one picture
    bool toQZone = false;                // sent with SendReqToQZone
};

// The response to a share: type 2 answers a sent message; result "0" is success.
struct QQBaseResp {
    int type = 2;
    std::string result;
};

class QQApiInterfaceDelegate {
public:
    virtual ~QQApiInterfaceDelegate() = default;
    virtual void onResp(const QQBaseResp& response) = 0;
};

class QQApiInterface {
public:
    static bool isQQInstalled();
    // False (and nothing comes back) when there is no app id, no client or no nonce.
    static bool sendReq(const QQRequest& request);
    static bool SendReqToQZone(const QQRequest& request);
    static bool handleOpenURL(const std::string& url, QQApiInterfaceDelegate& delegate);
};

namespace testing {
// The Weibo requests sent since the last reset, oldest first.
std::vector<WBRequest> sentWBRequests();
// The WeChat requests sent since the last reset, oldest first.
std::vector<WXRequest> sentWXRequests();
// The QQ share requests sent since the last reset, oldest first.
std::vector<QQRequest> sentQQRequests();
void resetSocialClients();
} // namespace testing

} // namespace portico::sdk
