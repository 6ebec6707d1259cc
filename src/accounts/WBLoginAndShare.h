// Weibo: sign-in (the client's authorisation, then the user's profile from Weibo's web API,
// "/2/users/show.json") and sharing a text with a picture. Every response of the client arrives in
// wbResponse and goes to the result block set when it arrives.
//
// A sign-in counts only while it is pending on this object. Every failure (status other than 0, a
// failed or refused profile request, an answer carrying "error_code" or lacking "idstr") ends in
// longinFinishi(false).
//
// Weibo's API host is configuration: PORTICO_WEIBO_API_HOST, else Weibo's public host. Tokens never
// go into a log line.
//
// Threads: main queue only.
#pragma once

#include "accounts/LoginMsg.h"
#include "platform/sdk/SocialClients.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace portico {

class WBLoginAndShare : public sdk::WeiboSDKDelegate {
public:
    static WBLoginAndShare& loginAndShare();

    std::string wbtoken;
    std::string wbRefreshToken;
    std::string wbCurrentUserID;
    LoginFinish longinFinishi;
    std::function<void(bool success)> shareFinishi;
    fnd::Value userInfoDic;

    void wbLoginWithRedirectURI(const std::string& redirectURI, const fnd::Value& userInfo);
    void wbResponse(const sdk::WBResponse& response);
    void didReceiveWeiboResponse(const sdk::WBResponse& response) override { wbResponse(response); }
    // The profile answer of a sign-in.
    void didFinishLoadingWithResult(std::uint64_t signIn, long status, const std::string& result);

    // The text is the title followed by the address; the description is not sent.
    void shareWithTitle(const std::string& title, const std::vector<std::uint8_t>& imageData,
                        const fnd::Value& userInfo, bool isLocal, const std::string& url,
                        const std::string& description);
    static std::string messageText(const std::string& title, const std::string& url) { return title + url; }

    static std::string apiHost();
    static void setApiHost(std::string host); // tests; empty goes back to the configuration

private:
    void finishLogin(bool success, fnd::Value user);
    bool m_pending = false;
    std::uint64_t m_signIn = 0;
};

namespace testing {
void resetWBLoginAndShare();
} // namespace testing

} // namespace portico
