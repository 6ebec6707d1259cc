// One-key and SMS login with a mobile number.
//
// One-key: the carriers' login SDK shows its page; on its result the login page closes, the phone
// number behind the token is asked of the login vendor's query service (signed JSON POST, 5 s), and
// "OXSaiFinish" gets (code, number) once that query succeeds; a successful login is recorded with
// the maker's authentication service. A result counts only while a login started by OXLoginCreat is
// pending (code "45033" leaves the SDK's page up and the login pending), and without a token no
// query is sent.
//
// SMS: the maker's authentication service sends a code and checks it; "OXSaiSmsFinish" gets the
// service's answer as compact JSON text (values as they came), or the error's description when the
// request fails.
//
// Hosts are configuration: the maker's service is MakerService::serviceHost(); the vendor's query
// service is PORTICO_ONEKEY_HOST, else the maker's host. The master secret, tokens and numbers never
// go into a log line.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/sdk/OneKeyLogin.h"

#include <functional>
#include <string>

namespace portico {

class OXLogin : public sdk::OXActionDelegate {
public:
    static OXLogin& shareOXLogin();

    std::function<void(const std::string& code, const std::string& phone)> OXSaiFinish;
    std::function<void(const std::string& text)> OXSaiSmsFinish;
    std::string oneKeyToken;
    std::string myPhoneNum;
    std::string codeNum;

    // Initialises the login SDK with the settings "OXapp_id" and "OXapp_secret".
    static void initSdk();

    void OXLoginCreat();
    void OXSmsStartWithNum(const std::string& phone, const std::string& secret);
    void OXSmsCheckWithNum(const std::string& phone, const std::string& code);

    void onActionResult(const fnd::Value& result) override;
    void oxActionInitSdkResponse(const fnd::Value& result) override;

    void authqzm(const std::string& token);
    void getMobilePhoneWithToken();

    // The time in milliseconds since 1970, 13 digits; a fresh one followed by four random digits.
    static std::string timestap13();
    static std::string randomNumber();
    // The MD5 digest of the UTF-8 bytes as 32 lower-case hexadecimal digits.
    static std::string MD5WithInput(const std::string& input);

    // The vendor's query service's base address.
    static std::string queryHost();

    static constexpr const char* kNoMobileData = "请打开数据流量再登录";
    // The SMS answer when no service host is configured.
    static constexpr const char* kNoService = "短信服务不可用";

private:
    void sms(const std::string& path, fnd::Value parameters);
    bool m_pending = false; // a one-key login started by OXLoginCreat awaits its result
};

// The JSON POST of the vendor's query service: 5 s; success(answer) when its "code" is "00000",
// failure(code) for another code, netFail(error) for a transport failure; a body that is not a JSON
// object calls nothing. Blocks on the main queue.
class OXNetworkManager {
public:
    static void post(const std::string& url, const fnd::Value& parameters,
                     std::function<void(const fnd::Value& answer)> success,
                     std::function<void(const std::string& code)> failure,
                     std::function<void(const fnd::Error& error)> netFail);
};

namespace testing {
void resetOXLogin();
} // namespace testing

} // namespace portico
