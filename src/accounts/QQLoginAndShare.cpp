/*
 * Runs QQ sign-ins and shares through one shared object that holds the result blocks. A sign-in
 * passes from authorize to tencentDidLogin, getUnionID, getUserInfo and getUserInfoResponse, and
 * finishLogin hands out the result, good or bad. m_pending and the number in m_signIn decide
 * whether a client event or a web answer still counts. A share's result comes back through onResp
 * or, when nothing was sent, from shareSent. Callers may set their blocks after starting, since a
 * failure to start is reported from a later turn of the main queue.
 */
#include "accounts/QQLoginAndShare.h"

#include "accounts/LoginResults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace portico {

namespace {

constexpr const char* kLogArea = "qq";
constexpr const char* kPublicApiHost = "https://graph.qq.com";
constexpr double kApiTimeout = 30;

// Held by pointer so that the test reset can destroy the object and the next loginAndShare builds
// a fresh one.
std::unique_ptr<QQLoginAndShare>& instance() {
    static std::unique_ptr<QQLoginAndShare> shared;
    return shared;
}

std::mutex g_hostLock;
std::string g_hostOverride;

std::string component(const std::string& text) {
    return fnd::percentEncode(text, fnd::kUrlUnreserved);
}

// A GET of QQ's web API; done(status, body) on the main queue, status 0 for a transport failure.
void get(const std::string& pathAndQuery, std::function<void(long, const std::string&)> done) {
    net::HttpRequest request;
    request.url = QQLoginAndShare::apiHost() + pathAndQuery;
    request.timeout = kApiTimeout;
    request.handleCookies = false;
    net::HttpClient::shared().send(
        request, [done = std::move(done)](std::shared_ptr<const net::HttpOperation> op) {
            done(op->error ? 0 : op->response.status, op->error ? "" : op->response.body);
        });
}

// Status 0, which get uses for a transport failure, falls outside the range, so callers need one
// test for both kinds of failure.
bool succeeded(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

QQLoginAndShare& QQLoginAndShare::loginAndShare() {
    auto& shared = instance();
    if (!shared) shared = std::make_unique<QQLoginAndShare>();
    return *shared;
}

std::string QQLoginAndShare::apiHost() {
    {
        std::lock_guard lock(g_hostLock);
        if (!g_hostOverride.empty()) return g_hostOverride;
    }
    // A value that fails isHttpUrl is passed over for the public host. Paths are appended with
    // their own leading slash, so the host should end without one.
    if (const char* env = std::getenv("PORTICO_QQ_API_HOST"); env && fnd::isHttpUrl(env)) return env;
    return kPublicApiHost;
}

void QQLoginAndShare::setApiHost(std::string host) {
    std::lock_guard lock(g_hostLock);
    g_hostOverride = std::move(host);
}

const std::vector<std::string>& QQLoginAndShare::loginPermissions() {
    static const std::vector<std::string> permissions = {
        "get_user_info",  "get_simple_userinfo", "add_album",  "add_topic",    "check_page_fans",  "get_info",
        "get_other_info", "list_album",          "upload_pic", "get_vip_info", "get_vip_rich_info"};
    return permissions;
}

std::string QQLoginAndShare::unionIdOfAnswer(const std::string& answer) {
    std::string json = answer;
    // For callback({"unionid":"U1"}); the cut after "(" leaves {"unionid":"U1"}); and the cut at
    // ")" leaves the bare object. With no ")" the rest is kept whole.
    if (const auto open = answer.rfind('('); open != std::string::npos) {
        json = answer.substr(open + 1);
        json = json.substr(0, json.find(')'));
    }
    const fnd::Value parsed = fnd::Value::parse(json, nullptr, false);
    return parsed.is_object() ? fnd::textOf(parsed, "unionid").value_or("") : "";
}

// --- Sign-in ---

void QQLoginAndShare::authorize(const std::vector<std::string>& permissions) {
    // Each attempt gets a new number, from 1 up. Pending is set before the client is asked, so an
    // event that arrives during the call is accepted.
    const std::uint64_t signIn = ++m_signIn;
    m_pending = true;
    if (sdk::TencentOAuth::authorize(permissions)) return;
    // Nothing will come back: the sign-in ends as failed once the caller has set its block.
    fnd::Scheduler::main().async([signIn] {
        auto& self = loginAndShare();
        if (signIn == self.m_signIn && self.m_pending) self.finishLogin(false, nullptr);
    });
}

void QQLoginAndShare::tencentDidLogin() {
    if (!m_pending) {
        log::info(kLogArea, "a sign-in that belongs to no pending sign-in is dropped");
        return;
    }
    log::info(kLogArea, "登录成功");
    if (sdk::TencentOAuth::accessToken().empty() || sdk::TencentOAuth::openId().empty()) {
        finishLogin(false, nullptr);
        return;
    }
    getUnionID(m_signIn);
}

void QQLoginAndShare::tencentDidNotLogin(bool) {
    if (!m_pending) return;
    log::info(kLogArea, "登录失败");
    finishLogin(false, nullptr);
}

void QQLoginAndShare::getUnionID(std::uint64_t signIn) {
    get("/oauth2.0/me?access_token=" + component(sdk::TencentOAuth::accessToken()) + "&unionid=1",
        [signIn](long status, const std::string& body) {
            // The object is looked up again rather than captured, as it may have been replaced
            // while the request ran.
            auto& self = loginAndShare();
            // If sign-in 1 asks and sign-in 2 starts meanwhile, the answer for 1 finds m_signIn at
            // 2 and is dropped.
            if (signIn != self.m_signIn || !self.m_pending) return;
            if (!succeeded(status)) {
                log::info(kLogArea, "the union id request failed");
                self.finishLogin(false, nullptr);
                return;
            }
            // An answer without a union id is no failure: the id stays empty and the profile is
            // still requested.
            self.unionID = unionIdOfAnswer(body);
            self.getUserInfo(signIn);
        });
}

void QQLoginAndShare::getUserInfo(std::uint64_t signIn) {
    get("/user/get_user_info?access_token=" + component(sdk::TencentOAuth::accessToken()) +
            "&oauth_consumer_key=" + component(sdk::TencentOAuth::appId()) +
            "&openid=" + component(sdk::TencentOAuth::openId()),
        [signIn](long status, const std::string& body) {
            loginAndShare().getUserInfoResponse(signIn, status, body);
        });
}

void QQLoginAndShare::getUserInfoResponse(std::uint64_t signIn, long status, const std::string& body) {
    if (signIn != m_signIn || !m_pending) return;
    const fnd::Value profile = fnd::Value::parse(body, nullptr, false);
    const fnd::Value* ret = profile.is_object() ? fnd::find(profile, "ret") : nullptr;
    // A refusal can come inside a successful HTTP answer: status 200 with {"ret":5} fails, while a
    // "ret" of 0 or none at all passes.
    if (!succeeded(status) || !profile.is_object() || (ret && fnd::intValue(*ret) != 0)) {
        log::info(kLogArea, "the profile request failed");
        finishLogin(false, nullptr);
        return;
    }
    finishLogin(
        true, qqLoginResult(QQSession{sdk::TencentOAuth::openId(), sdk::TencentOAuth::accessToken(), unionID},
                            profile));
}

void QQLoginAndShare::finishLogin(bool success, fnd::Value user) {
    // Cleared before the block runs, so a block that starts another sign-in does not have it
    // wiped, and a repeated client event is dropped.
    m_pending = false;
    if (longinFinishi) longinFinishi(success, std::move(user));
}

// --- Shares ---

void QQLoginAndShare::qqShareWithUrl(const std::string& url, const std::vector<std::uint8_t>& imageData,
                                     const std::optional<std::string>& title,
                                     const std::optional<std::string>& description, bool) {
    sdk::QQRequest request;
    request.imageData = imageData;
    if (url.empty()) {
        request.kind = sdk::QQRequest::Kind::Image;
    } else {
        request.kind = sdk::QQRequest::Kind::News;
        request.url = url;
        request.title = title.value_or("title");
        request.description = description.value_or("description");
    }
    shareSent(sdk::QQApiInterface::sendReq(request));
}

void QQLoginAndShare::qZoneShareWithUrl(const std::string& url, const std::vector<std::uint8_t>& imageData,
                                        const std::optional<std::string>& title,
                                        const std::optional<std::string>& description, bool) {
    sdk::QQRequest request;
    request.imageData = imageData;
    if (url.empty()) {
        // A bare picture needs its own request kind and its own send call. News goes through the
        // same call as a friend share, told apart by cflag.
        request.kind = sdk::QQRequest::Kind::ImageArrayForQZone;
        shareSent(sdk::QQApiInterface::SendReqToQZone(request));
        return;
    }
    request.kind = sdk::QQRequest::Kind::News;
    request.cflag = 1;
    request.url = url;
    request.title = title.value_or("title");
    request.description = description.value_or("description");
    shareSent(sdk::QQApiInterface::sendReq(request));
}

void QQLoginAndShare::shareSent(bool sent) {
    if (sent) return;
    // No client: the share reports failure once the caller has set its block.
    fnd::Scheduler::main().async([] {
        if (auto& finish = loginAndShare().shareFinishi) finish(false);
    });
}

void QQLoginAndShare::onResp(const sdk::QQBaseResp& response) {
    // Responses of another type leave the block alone. The result is text, so success is the exact
    // string "0".
    if (response.type != 2) return;
    if (shareFinishi) shareFinishi(response.result == "0");
}

namespace testing {
void resetQQLoginAndShare() {
    instance().reset();
    QQLoginAndShare::setApiHost("");
}
} // namespace testing

} // namespace portico
