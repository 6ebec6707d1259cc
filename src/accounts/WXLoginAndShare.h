// The one object through which the application talks to WeChat: sign-in (the authorisation code
// turned into the user's profile by two requests to WeChat's web API), shares of web pages,
// pictures, music, videos and mini-program cards, and opening mini programs. Every response of the
// client arrives in wxLoginWithResp and goes to the result block set when it arrives.
//
// A sign-in counts only while it is pending on this object: its state is the nonce the caller made,
// and a response with another state, or one after the sign-in ended, is dropped. Every failure
// (client error, transport error, an answer carrying "errcode" or lacking the token, open id or
// profile) ends in longinFinishi(false).
//
// WeChat's API host is configuration: the environment variable PORTICO_WECHAT_API_HOST, else
// WeChat's public host. Tokens, the secret and codes never go into a log line.
//
// Threads: main queue only. Pictures are prepared on workers; the request goes when they are ready.
#pragma once

#include "accounts/LoginMsg.h"
#include "platform/sdk/SocialClients.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace portico {

class WXLoginAndShare : public sdk::WXApiDelegate {
public:
    using Finish = std::function<void(bool success, const std::optional<std::string>& text)>;

    static WXLoginAndShare& loginAndShare();

    std::string wxCode;
    std::string access_token;
    std::string openid;
    LoginFinish longinFinishi;
    fnd::Value userInfoDic;
    Finish shareFinishi;
    Finish openMiniProgramFinishi;

    // Starts a sign-in with the scope; `state` is the caller's fresh nonce (an empty one fails).
    void wxLoginWithScope(const std::string& scope, const std::string& state);
    void wxLoginWithResp(const sdk::WXResponse& response);
    void onResp(const sdk::WXResponse& response) override { wxLoginWithResp(response); }

    // A web page when `url` is not empty, else the picture. Scene 0, 1 or 2, anything else 0.
    void shareWithTitle(const std::optional<std::string>& title,
                        const std::optional<std::string>& description, const std::string& url,
                        const std::vector<std::uint8_t>& imageData, bool isLocal, int sytle,
                        const std::string& imageName);
    void shareMusicWithTitle(const std::string& title, const std::string& description,
                             const std::string& musicUrl, const std::string& musicDataUrl, int style,
                             const std::vector<std::uint8_t>& thumbImg);
    void shareVideoWithTitle(const std::string& title, const std::string& description,
                             const std::string& videoUrl, int style,
                             const std::vector<std::uint8_t>& thumbImg);
    void shareMiniProgramWithPageUrl(const std::string& pageUrl, const std::string& appletId,
                                     const std::string& path, const std::string& title,
                                     const std::string& desc, const std::vector<std::uint8_t>& imageUrl);
    void openMiniProgramWithName(const std::string& name, const std::string& path, int miniProgramType);

    // The response code as text for the codes WeChat defines (0 to -5); nothing for others.
    static std::optional<std::string> errStringWithErrCode(int errCode);

    // The base address of WeChat's web API.
    static std::string apiHost();
    static void setApiHost(std::string host); // tests; empty goes back to the configuration

private:
    void getAccess_token();
    void getUserInfo();
    void finishLogin(bool success, fnd::Value user);

    bool m_pending = false;     // a sign-in is under way
    std::string m_pendingState; // its state
    std::uint64_t m_signIn = 0; // which sign-in the web answers belong to
};

namespace testing {
void resetWXLoginAndShare();
} // namespace testing

} // namespace portico
