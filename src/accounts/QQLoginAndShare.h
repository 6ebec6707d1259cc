// QQ: sign-in (the client's authorisation, then the user's union id and profile from QQ's web API)
// and shares of a news item or a picture to a QQ friend or to QZone. The client's session events and
// share responses arrive here through the application's incoming addresses.
//
// A sign-in counts only while it is pending on this object. Every failure (authorisation refused or
// cancelled, a failed union-id or profile request, a profile answer that is not JSON or carries a
// "ret" other than 0, a session without token or open id) ends in longinFinishi(false).
//
// QQ's API host is configuration: PORTICO_QQ_API_HOST, else QQ's public host. Tokens and open ids
// never go into a log line.
//
// Threads: main queue only.
#pragma once

#include "accounts/LoginMsg.h"
#include "platform/sdk/SocialClients.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace portico {

class QQLoginAndShare : public sdk::TencentSessionDelegate, public sdk::QQApiInterfaceDelegate {
public:
    static QQLoginAndShare& loginAndShare();

    std::string unionID;
    LoginFinish longinFinishi;
    std::function<void(bool success)> shareFinishi;

    // The permissions a page's sign-in asks for.
    static const std::vector<std::string>& loginPermissions();
    // Starts a sign-in: the client authorises the permissions.
    void authorize(const std::vector<std::string>& permissions);

    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void onResp(const sdk::QQBaseResp& response) override;

    // A missing title is "title", a missing description "description"; without a link the picture
    // goes alone. isLocal is not read.
    void qqShareWithUrl(const std::string& url, const std::vector<std::uint8_t>& imageData,
                        const std::optional<std::string>& title,
                        const std::optional<std::string>& description, bool isLocal);
    void qZoneShareWithUrl(const std::string& url, const std::vector<std::uint8_t>& imageData,
                           const std::optional<std::string>& title,
                           const std::optional<std::string>& description, bool isLocal);

    // The union id answer: the JSON after the last "(" and before the first ")" that follows it (the
    // whole text when it has no "("); its "unionid", empty when there is none.
    static std::string unionIdOfAnswer(const std::string& answer);

    static std::string apiHost();
    static void setApiHost(std::string host); // tests; empty goes back to the configuration

private:
    void getUnionID(std::uint64_t signIn);
    void getUserInfo(std::uint64_t signIn);
    void getUserInfoResponse(std::uint64_t signIn, long status, const std::string& body);
    void finishLogin(bool success, fnd::Value user);
    void shareSent(bool sent);
    bool m_pending = false;
    std::uint64_t m_signIn = 0;
};

namespace testing {
void resetQQLoginAndShare();
} // namespace testing

} // namespace portico
