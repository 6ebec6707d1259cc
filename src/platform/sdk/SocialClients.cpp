#include "platform/sdk/SocialClients.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/sdk/HandBack.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/Application.h"

#include <atomic>
#include <mutex>

namespace portico::sdk {

namespace {

constexpr const char* kWeChat = "wechat";

std::mutex g_lock;
std::string g_wxAppId;
std::vector<WXRequest> g_sentWX;
std::string g_wbKey;
std::vector<WBRequest> g_sentWB;

HandBackRegistry& wbHandBacks() {
    static HandBackRegistry registry;
    return registry;
}

// The application's Weibo scheme: "wb" and the app key.
std::string wbScheme() {
    std::lock_guard lock(g_lock);
    return g_wbKey.empty() ? "" : "wb" + g_wbKey;
}

HandBackRegistry& wxHandBacks() {
    static HandBackRegistry registry;
    return registry;
}

std::string wxAppId() {
    std::lock_guard lock(g_lock);
    return g_wxAppId;
}

const char* handBackKind(WXRequest::Kind kind) {
    switch (kind) {
    case WXRequest::Kind::SendAuth:
        return "oauth";
    case WXRequest::Kind::SendMessage:
        return "message";
    case WXRequest::Kind::LaunchMiniProgram:
        return "miniprogram";
    }
    return "message";
}

const char* question(WXRequest::Kind kind) {
    switch (kind) {
    case WXRequest::Kind::SendAuth:
        return "微信登录";
    case WXRequest::Kind::SendMessage:
        return "微信分享";
    case WXRequest::Kind::LaunchMiniProgram:
        return "打开小程序";
    }
    return "微信";
}

// The values the client hands back for an answer of the script or the user.
std::map<std::string, std::string> wxValues(const WXRequest& request, const fnd::Value& answer) {
    const std::string kind = SdkScript::kindOf(answer);
    int errCode = kind == "approve" ? WXSuccess : kind == "fail" ? WXErrCodeCommon : WXErrCodeUserCancel;
    if (const auto* given = fnd::find(answer, "errCode"); given && given->is_number_integer())
        errCode = given->get<int>();
    std::map<std::string, std::string> values{{"errCode", std::to_string(errCode)}};
    if (request.kind == WXRequest::Kind::SendAuth) {
        values["state"] = request.state;
        if (errCode == WXSuccess) values["code"] = fnd::textOf(answer, "code").value_or(randomNonce());
    }
    return values;
}

} // namespace

bool WXApi::registerApp(const std::string& appId, const std::string& universalLink) {
    recordCall(std::string("WXApi.registerApp ") + (appId.empty() ? "unset" : "set") +
               " link=" + (universalLink.empty() ? "unset" : "set"));
    std::lock_guard lock(g_lock);
    g_wxAppId = appId;
    return !appId.empty();
}

bool WXApi::isWXAppInstalled() {
    return SdkScript::installed(kWeChat);
}
bool WXApi::isRegistered() {
    return !wxAppId().empty();
}

bool WXApi::sendReq(const WXRequest& request) {
    {
        std::lock_guard lock(g_lock);
        g_sentWX.push_back(request);
    }
    const std::string appId = wxAppId();
    if (appId.empty() || !isWXAppInstalled()) {
        log::info("wechat", "no WeChat client to send the request to");
        return false;
    }
    const std::string kind = handBackKind(request.kind);
    const std::string nonce = wxHandBacks().open(kind);
    if (nonce.empty()) return false;
    SdkScript::ask(kWeChat, question(request.kind), [request, appId, kind, nonce](fnd::Value answer) {
        const std::string url = HandBackRegistry::address(appId, kind, nonce, wxValues(request, answer));
        ui::Application::sharedApplication().handleIncomingURL(url, "com.tencent.xin");
    });
    return true;
}

bool WXApi::handleOpenURL(const std::string& url, WXApiDelegate& delegate) {
    auto handBack = wxHandBacks().take(url, wxAppId());
    if (!handBack) return false;
    WXResponse response;
    response.kind = handBack->kind == "oauth"         ? WXResponse::Kind::SendAuth
                    : handBack->kind == "miniprogram" ? WXResponse::Kind::LaunchMiniProgram
                                                      : WXResponse::Kind::SendMessage;
    response.errCode = static_cast<int>(fnd::intValue(handBack->values["errCode"]));
    response.code = handBack->values["code"];
    response.state = handBack->values["state"];
    delegate.onResp(response);
    return true;
}

void WeiboSDK::enableDebugMode(bool enabled) {
    recordCall(std::string("WeiboSDK.enableDebugMode ") + (enabled ? "1" : "0"));
}

bool WeiboSDK::registerApp(const std::string& appKey) {
    recordCall(std::string("WeiboSDK.registerApp ") + (appKey.empty() ? "unset" : "set"));
    std::lock_guard lock(g_lock);
    g_wbKey = appKey;
    return !appKey.empty();
}

bool WeiboSDK::sendRequest(const WBRequest& request) {
    {
        std::lock_guard lock(g_lock);
        g_sentWB.push_back(request);
    }
    const std::string scheme = wbScheme();
    if (scheme.empty() || !isWeiboAppInstalled()) {
        log::info("weibo", "no Weibo client to send the request to");
        return false;
    }
    const std::string kind = request.kind == WBRequest::Kind::Authorize ? "authorize" : "message";
    const std::string nonce = wbHandBacks().open(kind);
    if (nonce.empty()) return false;
    const char* question = request.kind == WBRequest::Kind::Authorize ? "微博登录" : "微博分享";
    SdkScript::ask("weibo", question, [request, scheme, kind, nonce](fnd::Value answer) {
        const std::string word = SdkScript::kindOf(answer);
        std::map<std::string, std::string> values{{"statusCode", word == "approve" ? "0"
                                                                 : word == "fail"  ? "-2"
                                                                                   : "-1"}};
        if (const auto* given = fnd::find(answer, "statusCode"))
            values["statusCode"] = fnd::textOf(*given).value_or("0");
        if (word == "approve" && request.kind == WBRequest::Kind::Authorize) {
            values["accessToken"] = fnd::textOf(answer, "accessToken").value_or(randomNonce());
            values["userID"] = fnd::textOf(answer, "userID").value_or("1000000001");
            values["refreshToken"] = fnd::textOf(answer, "refreshToken").value_or("");
        }
        const std::string url = HandBackRegistry::address(scheme, kind, nonce, values);
        ui::Application::sharedApplication().handleIncomingURL(url, "com.sina.weibo");
    });
    return true;
}

bool WeiboSDK::handleOpenURL(const std::string& url, WeiboSDKDelegate& delegate) {
    auto handBack = wbHandBacks().take(url, wbScheme());
    if (!handBack) return false;
    WBResponse response;
    response.kind =
        handBack->kind == "authorize" ? WBResponse::Kind::Authorize : WBResponse::Kind::SendMessage;
    response.statusCode = static_cast<int>(fnd::intValue(handBack->values["statusCode"]));
    response.accessToken = handBack->values["accessToken"];
    response.userID = handBack->values["userID"];
    response.refreshToken = handBack->values["refreshToken"];
    delegate.didReceiveWeiboResponse(response);
    return true;
}

bool WeiboSDK::isWeiboAppInstalled() {
    return SdkScript::installed("weibo");
}

bool QQApiInterface::isQQInstalled() {
    return SdkScript::installed("qq");
}

namespace testing {
std::vector<WBRequest> sentWBRequests() {
    std::lock_guard lock(g_lock);
    return g_sentWB;
}
std::vector<WXRequest> sentWXRequests() {
    std::lock_guard lock(g_lock);
    return g_sentWX;
}
void resetSocialClients() {
    {
        std::lock_guard lock(g_lock);
        g_sentWX.clear();
        g_wxAppId.clear();
        g_sentWB.clear();
        g_wbKey.clear();
    }
    wxHandBacks().clear();
    wbHandBacks().clear();
}
} // namespace testing

} // namespace portico::sdk
