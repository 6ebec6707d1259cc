/*
 * Plays the WeChat, Weibo and QQ clients on both sides of a request. A send method logs the
 * request, refuses it when no id is registered or the client is not installed, opens a nonce and
 * asks SdkScript for the outcome. The answer is packed into a URL with that nonce and passed to
 * the application as an incoming URL. The client's open-URL handler takes the hand-back from its
 * registry and turns it into a delegate call. Registration must therefore come before sending.
 */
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

// Guards the ids, keys, request logs and QQ session of all three clients, not the hand-back
// registries. It is not recursive, so helpers that take it, such as wxAppId() and wbScheme(), must
// be called with it released.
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
    // Key "123" gives "wb123"; no key gives an empty scheme, by which sendRequest() knows that
    // nothing is registered.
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

// The word that stands for the kind in the hand-back URL. WXApi::handleOpenURL() maps it back, so
// a new or renamed word must be changed in both places; an unmatched word is read there as
// SendMessage.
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
    // An integer errCode in an object answer wins over the word. {"errCode": -2} starts as
    // WXSuccess, because objects count as approval, and ends as -2, so the code below is left out.
    if (const auto* given = fnd::find(answer, "errCode"); given && given->is_number_integer())
        errCode = given->get<int>();
    std::map<std::string, std::string> values{{"errCode", std::to_string(errCode)}};
    if (request.kind == WXRequest::Kind::SendAuth) {
        // The state goes back on failure too, so the sender can match the response to its request.
        values["state"] = request.state;
        if (errCode == WXSuccess) values["code"] = fnd::textOf(answer, "code").value_or(randomNonce());
    }
    return values;
}

} // namespace

// An empty id is stored as well: it undoes an earlier registration, after which isRegistered() and
// sendReq() return false.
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

// True means only that the client was asked; the outcome comes later as an incoming URL. After
// false no URL follows.
bool WXApi::sendReq(const WXRequest& request) {
    {
        // Logged before the checks, so sentWXRequests() also lists refused requests. The block
        // ends the lock before wxAppId() takes it again; holding it there would deadlock.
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
    // Everything is captured by value, since the answer arrives on the main queue after sendReq()
    // has returned and the caller's request may be gone.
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
        // An object counts as approval and so starts at "0"; its own statusCode then replaces
        // that, as {"statusCode": "-2"} ends at "-2".
        if (const auto* given = fnd::find(answer, "statusCode"))
            values["statusCode"] = fnd::textOf(*given).value_or("0");
        // Credentials go only with an approved login, not with a share. Fields the answer leaves
        // out are filled in: a random token, a fixed user id and an empty refresh token.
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

namespace {

constexpr const char* kQQ = "qq";

// Guarded by g_lock above. The token and open id are written when an authorised hand-back arrives
// and stay until the next one or a reset; initWithAppId() leaves them alone.
std::string g_qqAppId, g_qqToken, g_qqOpenId;
std::vector<QQRequest> g_sentQQ;

HandBackRegistry& qqHandBacks() {
    static HandBackRegistry registry;
    return registry;
}

// The application's QQ scheme: "tencent" and the app id.
std::string qqScheme() {
    std::lock_guard lock(g_lock);
    // App id "42" gives "tencent42"; an empty id gives an empty scheme, which askQQ() and takeQQ()
    // turn down.
    return g_qqAppId.empty() ? "" : "tencent" + g_qqAppId;
}

// Asks the client and hands its answer back under the QQ scheme; false when nothing will come back.
bool askQQ(const std::string& kind, const char* question,
           std::function<std::map<std::string, std::string>(const fnd::Value&)> values) {
    // Common to login and shares. The values function runs later, when the answer is in, so it
    // must not refer to locals of its creator.
    const std::string scheme = qqScheme();
    if (scheme.empty() || !QQApiInterface::isQQInstalled()) {
        log::info("qq", "no QQ client to send the request to");
        return false;
    }
    const std::string nonce = qqHandBacks().open(kind);
    if (nonce.empty()) return false;
    SdkScript::ask(kQQ, question, [scheme, kind, nonce, values = std::move(values)](fnd::Value answer) {
        const std::string url = HandBackRegistry::address(scheme, kind, nonce, values(answer));
        ui::Application::sharedApplication().handleIncomingURL(url, "com.tencent.mqq");
    });
    return true;
}

// The hand-back of an outstanding QQ request of that kind; the session's and the shares' hand-backs
// share the scheme, so each handler takes only its own kind.
std::optional<HandBack> takeQQ(const std::string& url, const std::string& kind) {
    const std::string scheme = qqScheme();
    if (scheme.empty() || url.rfind(scheme + "://" + kind + "?", 0) != 0) return std::nullopt;
    return qqHandBacks().take(url, scheme);
}

// Both share targets use the kind "share", so one handler serves them; toQZone changes only the
// question and shows in the log.
bool sendQQ(const QQRequest& request) {
    {
        std::lock_guard lock(g_lock);
        g_sentQQ.push_back(request);
    }
    return askQQ("share", request.toQZone ? "QQ空间分享" : "QQ分享", [](const fnd::Value& answer) {
        const std::string word = SdkScript::kindOf(answer);
        // QQ's codes: 0 success, -4 cancelled, -1 another failure.
        std::map<std::string, std::string> values{{"type", "2"},
                                                  {"result", word == "approve" ? "0"
                                                             : word == "fail"  ? "-1"
                                                                               : "-4"}};
        if (const auto* given = fnd::find(answer, "result"))
            values["result"] = fnd::textOf(*given).value_or("-1");
        if (const auto* given = fnd::find(answer, "type")) values["type"] = fnd::textOf(*given).value_or("2");
        return values;
    });
}

} // namespace

void TencentOAuth::initWithAppId(const std::string& appId) {
    recordCall(std::string("TencentOAuth.initWithAppId ") + (appId.empty() ? "unset" : "set"));
    std::lock_guard lock(g_lock);
    g_qqAppId = appId;
}

std::string TencentOAuth::appId() {
    std::lock_guard lock(g_lock);
    return g_qqAppId;
}

bool TencentOAuth::authorize(const std::vector<std::string>& permissions) {
    (void)permissions; // what the client asks the user; the script answers for all of them
    // "approve" gives authorized 1 and cancelled 0, "cancel" gives 0 and 1, "fail" gives 0 and 0.
    // The last pair lets HandleOpenURL() tell a failure from a cancel.
    return askQQ("authorize", "QQ登录", [](const fnd::Value& answer) {
        const std::string word = SdkScript::kindOf(answer);
        std::map<std::string, std::string> values{{"authorized", word == "approve" ? "1" : "0"},
                                                  {"cancelled", word == "cancel" ? "1" : "0"}};
        if (word == "approve") {
            values["accessToken"] = fnd::textOf(answer, "accessToken").value_or(randomNonce());
            values["openId"] = fnd::textOf(answer, "openId").value_or(randomNonce());
        }
        return values;
    });
}

std::string TencentOAuth::accessToken() {
    std::lock_guard lock(g_lock);
    return g_qqToken;
}

std::string TencentOAuth::openId() {
    std::lock_guard lock(g_lock);
    return g_qqOpenId;
}

bool TencentOAuth::HandleOpenURL(const std::string& url, TencentSessionDelegate& delegate) {
    auto handBack = takeQQ(url, "authorize");
    if (!handBack) return false;
    // A refused login is still a handled URL, hence true. The stored token and open id of an
    // earlier login are kept.
    if (handBack->values["authorized"] != "1") {
        delegate.tencentDidNotLogin(handBack->values["cancelled"] == "1");
        return true;
    }
    {
        // Stored before the delegate hears of it, so that accessToken() and openId() already
        // return the new values inside tencentDidLogin(). The lock ends with this block because
        // those getters take it too.
        std::lock_guard lock(g_lock);
        g_qqToken = handBack->values["accessToken"];
        g_qqOpenId = handBack->values["openId"];
    }
    delegate.tencentDidLogin();
    return true;
}

bool QQApiInterface::isQQInstalled() {
    return SdkScript::installed(kQQ);
}

bool QQApiInterface::sendReq(const QQRequest& request) {
    // Works on a copy because the method called, not the caller's toQZone, decides the target.
    QQRequest sent = request;
    sent.toQZone = false;
    return sendQQ(sent);
}

bool QQApiInterface::SendReqToQZone(const QQRequest& request) {
    QQRequest sent = request;
    sent.toQZone = true;
    return sendQQ(sent);
}

bool QQApiInterface::handleOpenURL(const std::string& url, QQApiInterfaceDelegate& delegate) {
    auto handBack = takeQQ(url, "share");
    if (!handBack) return false;
    QQBaseResp response;
    response.type = static_cast<int>(fnd::intValue(handBack->values["type"]));
    response.result = handBack->values["result"];
    delegate.onResp(response);
    return true;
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
std::vector<QQRequest> sentQQRequests() {
    std::lock_guard lock(g_lock);
    return g_sentQQ;
}
// Puts all three clients back to the unregistered state, so sends return false until an id or key
// is set again. SdkScript's answers have their own reset.
void resetSocialClients() {
    {
        std::lock_guard lock(g_lock);
        g_sentWX.clear();
        g_wxAppId.clear();
        g_sentWB.clear();
        g_wbKey.clear();
        g_sentQQ.clear();
        g_qqAppId.clear();
        g_qqToken.clear();
        g_qqOpenId.clear();
    }
    wxHandBacks().clear();
    wbHandBacks().clear();
    qqHandBacks().clear();
}
} // namespace testing

} // namespace portico::sdk
