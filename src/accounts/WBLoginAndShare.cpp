/*
 * Runs Weibo sign-ins and shares on one shared object. A sign-in goes from wbLoginWithRedirectURI
 * to the client, back through wbResponse, on to the profile request and
 * didFinishLoadingWithResult, and ends in finishLogin. Its number from m_signIn, together with
 * m_pending, tells a late profile answer from the current one.
 */
#include "accounts/WBLoginAndShare.h"

#include "accounts/LoginResults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "settings/SettingsReaders.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace portico {

namespace {

constexpr const char* kLogArea = "weibo";
constexpr const char* kPublicApiHost = "https://api.weibo.com";
constexpr double kApiTimeout = 30;

// Held by pointer so that the test reset can destroy the object; a reference from loginAndShare
// must not be kept across a reset.
std::unique_ptr<WBLoginAndShare>& instance() {
    static std::unique_ptr<WBLoginAndShare> shared;
    return shared;
}

// Guards the host override alone; the sign-in state has no lock and relies on the main queue.
std::mutex g_hostLock;
std::string g_hostOverride;

// Encodes all but the unreserved characters, so a value containing & or = stays a single query
// parameter.
std::string component(const std::string& text) {
    return fnd::percentEncode(text, fnd::kUrlUnreserved);
}

} // namespace

WBLoginAndShare& WBLoginAndShare::loginAndShare() {
    auto& shared = instance();
    if (!shared) shared = std::make_unique<WBLoginAndShare>();
    return *shared;
}

std::string WBLoginAndShare::apiHost() {
    {
        std::lock_guard lock(g_hostLock);
        if (!g_hostOverride.empty()) return g_hostOverride;
    }
    // The variable counts only when it holds an http(s) address; other text falls through to the
    // public host.
    if (const char* env = std::getenv("PORTICO_WEIBO_API_HOST"); env && fnd::isHttpUrl(env)) return env;
    return kPublicApiHost;
}

void WBLoginAndShare::setApiHost(std::string host) {
    std::lock_guard lock(g_hostLock);
    g_hostOverride = std::move(host);
}

void WBLoginAndShare::wbLoginWithRedirectURI(const std::string&, const fnd::Value&) {
    // A new number makes earlier sign-ins stale: if number 1 still waits for its profile when this
    // becomes 2, the answer to 1 is dropped.
    const std::uint64_t signIn = ++m_signIn;
    m_pending = true;
    sdk::WBRequest request;
    request.kind = sdk::WBRequest::Kind::Authorize;
    request.redirectURI = settingText("SinaRedirectURL");
    request.scope = "all";
    if (sdk::WeiboSDK::sendRequest(request)) return;
    // Nothing will come back: the sign-in ends as failed once the caller has set its block.
    fnd::Scheduler::main().async([signIn] {
        auto& self = loginAndShare();
        // Checked again because a newer sign-in may have started, or this one ended, before the
        // queued block ran.
        if (signIn == self.m_signIn && self.m_pending) self.finishLogin(false, nullptr);
    });
}

void WBLoginAndShare::wbResponse(const sdk::WBResponse& response) {
    const bool ok = response.statusCode == 0;
    // Share answers leave before the pending check, so a share neither needs nor ends a sign-in.
    if (response.kind == sdk::WBResponse::Kind::SendMessage) {
        if (ok) {
            // Empty fields in a share's answer must not wipe the values stored by a sign-in.
            if (!response.accessToken.empty()) wbtoken = response.accessToken;
            if (!response.userID.empty()) wbCurrentUserID = response.userID;
        }
        if (shareFinishi) shareFinishi(ok);
        return;
    }
    if (!m_pending) {
        log::info(kLogArea, "a sign-in response that belongs to no pending sign-in is dropped");
        return;
    }
    // Success without a token counts as failure, since the profile request needs one.
    if (!ok || response.accessToken.empty()) {
        finishLogin(false, nullptr);
        return;
    }
    wbtoken = response.accessToken;
    wbCurrentUserID = response.userID;
    wbRefreshToken = response.refreshToken;
    net::HttpRequest request;
    request.url = apiHost() + "/2/users/show.json?access_token=" + component(wbtoken) +
                  "&uid=" + component(wbCurrentUserID);
    request.timeout = kApiTimeout;
    request.handleCookies = false;
    const std::uint64_t signIn = m_signIn;
    // The callback carries the number and no pointer; it looks the object up again when it runs.
    net::HttpClient::shared().send(request, [signIn](std::shared_ptr<const net::HttpOperation> op) {
        // A transport error becomes status 0 with no text, which the 200 to 299 test rejects.
        loginAndShare().didFinishLoadingWithResult(signIn, op->error ? 0 : op->response.status,
                                                   op->error ? "" : op->response.body);
    });
}

void WBLoginAndShare::didFinishLoadingWithResult(std::uint64_t signIn, long status,
                                                 const std::string& result) {
    if (signIn != m_signIn || !m_pending) return;
    const fnd::Value profile = fnd::Value::parse(result, nullptr, false);
    // A failed request, an error answer or a profile without its id is no sign-in.
    if (status < 200 || status > 299 || !profile.is_object() || fnd::find(profile, "error_code") ||
        fnd::textOf(profile, "idstr").value_or("").empty()) {
        log::info(kLogArea, "the profile request failed");
        finishLogin(false, nullptr);
        return;
    }
    userInfoDic = profile;
    finishLogin(true, weiboLoginResult(WeiboSession{wbtoken, wbRefreshToken, wbCurrentUserID}, profile));
}

void WBLoginAndShare::finishLogin(bool success, fnd::Value user) {
    // Cleared before the block runs, so a sign-in started from inside the block stays pending.
    m_pending = false;
    if (longinFinishi) longinFinishi(success, std::move(user));
}

void WBLoginAndShare::shareWithTitle(const std::string& title, const std::vector<std::uint8_t>& imageData,
                                     const fnd::Value&, bool, const std::string& url, const std::string&) {
    sdk::WBRequest request;
    request.kind = sdk::WBRequest::Kind::SendMessage;
    request.redirectURI = settingText("SinaRedirectURL");
    request.scope = "all";
    request.text = messageText(title, url);
    request.imageBytes = imageData.size();
    if (sdk::WeiboSDK::sendRequest(request)) return;
    // No client: the share reports failure once the caller has set its block.
    fnd::Scheduler::main().async([] {
        if (auto& finish = loginAndShare().shareFinishi) finish(false);
    });
}

namespace testing {
void resetWBLoginAndShare() {
    instance().reset();
    WBLoginAndShare::setApiHost("");
}
} // namespace testing

} // namespace portico
