/*
 * Runs the one-key login from the SDK's page to the phone number, and the two SMS requests beside
 * it. OXLoginCreat opens the page and marks a login pending; onActionResult ends it, stores token
 * and code in the shared instance, and starts the number query and the record of the login from
 * them. The answers arrive later, so their handlers go back to the shared instance and call
 * whichever finish block is set at that moment. Both services take their host from configuration,
 * and a request without a host is not sent.
 */
#include "accounts/OXLogin.h"

#include "core/DataRequest.h"
#include "core/MakerService.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace portico {

namespace {

constexpr const char* kArea = "onekey";
constexpr double kQueryTimeout = 5;

// Returns "" when no host is configured, which callers must test before sending. The path is
// joined as it stands, so it has to start with a slash.
std::string serviceUrl(const std::string& path) {
    const std::string host = MakerService::serviceHost();
    return host.empty() ? "" : host + path;
}

} // namespace

OXLogin& OXLogin::shareOXLogin() {
    static OXLogin login;
    return login;
}

void OXLogin::initSdk() {
    // The shared instance is registered as the delegate, so the SDK's results reach onActionResult
    // and oxActionInitSdkResponse on it.
    sdk::OXClientEntry::initWithParams(
        fnd::Value{{"app_secret", settingText("OXapp_secret")}, {"app_id", settingText("OXapp_id")}},
        &shareOXLogin());
}

void OXLogin::OXLoginCreat() {
    // The SDK is set up on the first login if nothing has called initSdk before.
    if (!sdk::OXClientEntry::isInitialised()) initSdk();
    auto key = ui::Application::sharedApplication().keyWindow();
    auto root = key ? key->rootViewController() : nullptr;
    const fnd::Value info = sdk::OXClientEntry::networkInfo();
    // A missing network type counts as "0", so it also ends here with the toast and no login page
    // is requested.
    const std::string networkType = fnd::textOf(info, "networkType").value_or("0");
    if (networkType == "0" || networkType == "2") {
        if (root) ui::showToast(root->view(), kNoMobileData, 1.5);
        log::info(kArea, "网路信息" + info.dump());
        return;
    }
    sdk::OXOneKeyCustomModel model;
    model.oxLogoImage = imageNamed(appIconName());
    model.oxCheckBoxValue = true;
    sdk::OXClientEntry::oneKeyCustomUIWithParams(model);
    // Set before the request, so that a result delivered during the call itself is already
    // accepted.
    m_pending = true;
    sdk::OXClientEntry::requestAction(sdk::OXClientEntry::kOneKeyLogin, root);
}

// Takes a login from the SDK's result to the follow-up requests. The order matters: the pending
// mark goes first, then the page closes, then the members are filled that getMobilePhoneWithToken
// reads.
void OXLogin::onActionResult(const fnd::Value& result) {
    if (fnd::intValue(fnd::find(result, "action_type") ? result["action_type"] : fnd::Value()) !=
        sdk::OXClientEntry::kOneKeyLogin)
        return;
    // Only the result of the login this object started counts.
    if (!m_pending) return;
    // A result without a body is treated as an empty one: code and token become "", the login
    // still ends and the page closes, but neither follow-up request is sent.
    const fnd::Value body = fnd::find(result, "result") ? result["result"] : fnd::Value::object();
    const std::string code = fnd::textOf(body, "code").value_or("");
    // Returns before the pending mark is cleared, so the next result of the same login is still
    // accepted.
    if (code == "45033") return;
    // From here a repeated result of the same login is ignored, which keeps the query and the
    // record from being sent twice.
    m_pending = false;
    sdk::OXClientEntry::dismissLoginPageAnimated(true);
    oneKeyToken = fnd::textOf(body, "access_token").value_or("");
    codeNum = code;
    getMobilePhoneWithToken();
    // The record needs both the success code and a token, whereas the number query above is sent
    // for any code that comes with a token.
    if (codeNum == "00000" && !oneKeyToken.empty()) authqzm(oneKeyToken);
}

void OXLogin::oxActionInitSdkResponse(const fnd::Value& result) {
    log::info(kArea, "SDK initialised: " + fnd::textOf(result, "code").value_or(""));
}

void OXLogin::getMobilePhoneWithToken() {
    // Without a token there is nothing to ask for.
    if (oneKeyToken.empty()) return;
    if (queryHost().empty()) {
        log::info(kArea, "no phone-number query service is configured");
        return;
    }
    // One stamp serves both the signature and "time_stamp". Calling timestap13 twice could yield
    // different milliseconds, and the signature would no longer match the stamp sent with it.
    const std::string stamp = timestap13();
    const fnd::Value query{{"request_id", randomNumber()},
                           {"app_id", settingText("OXapp_id")},
                           {"sign", MD5WithInput(settingText("OXappMasterSecret") + stamp)},
                           {"access_token", oneKeyToken},
                           {"time_stamp", stamp}};
    // Copied for the answer's handler, because codeNum may be overwritten by a later result or
    // cleared before the answer arrives.
    const std::string code = codeNum;
    OXNetworkManager::post(
        queryHost() + "/req/api/server/Onekey/mobileQuery", query,
        [code](const fnd::Value& answer) {
            auto& self = shareOXLogin();
            const fnd::Value* object = fnd::find(answer, "object");
            // An answer without "object" or "tel" gives an empty number, and the finish block is
            // still called with it.
            self.myPhoneNum = object ? fnd::textOf(*object, "tel").value_or("") : "";
            if (self.OXSaiFinish) self.OXSaiFinish(code, self.myPhoneNum);
            // Cleared only after the finish block has run, so the block can still read the token
            // and code from the instance.
            self.oneKeyToken.clear();
            self.codeNum.clear();
        },
        [](const std::string& failed) { log::info(kArea, "错误描述1" + failed); },
        [](const fnd::Error& error) { log::info(kArea, "错误描述2" + error.message); });
}

// Sends the token as "mobile_order_sn" together with the app's bundle identifier, which is "" when
// the bundle names none. The outcome is only logged and does not affect the number query or the
// finish block.
void OXLogin::authqzm(const std::string& token) {
    const auto* identifier = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier");
    const fnd::Value record{{"package", identifier ? fnd::textOf(*identifier).value_or("") : ""},
                            {"system_type", "1"},
                            {"product_type", "2"},
                            {"mobile_order_sn", token}};
    const std::string url = serviceUrl("/index.php/app/api/record");
    if (url.empty()) return;
    DataRequest{}.PostForUrl(
        url, record,
        [](DataRequest::Operation, const std::optional<fnd::Value>&) { log::info(kArea, "一键登录成功"); },
        [](DataRequest::Operation, const fnd::Error& error) {
            log::info(kArea, "一键登录失败===" + error.message);
        });
}

// Shared by sending and checking a code. The finish block is looked up when the answer arrives,
// not when the request starts, so a block set in between receives it. An answer without a value is
// passed on as an empty text.
void OXLogin::sms(const std::string& path, fnd::Value parameters) {
    const std::string url = serviceUrl(path);
    if (url.empty()) {
        // Told like a failed request; the caller sets its block right after this call.
        log::info(kArea, "no SMS service is configured");
        fnd::Scheduler::main().async([] {
            if (auto& finish = shareOXLogin().OXSaiSmsFinish) finish(kNoService);
        });
        return;
    }
    DataRequest{}.PostForUrl(
        url, parameters,
        [](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
            // Compact JSON: no line breaks or indentation to strip, and the values keep their spaces.
            const std::string text = answer ? answer->dump() : "";
            if (auto& finish = shareOXLogin().OXSaiSmsFinish) finish(text);
        },
        [](DataRequest::Operation, const fnd::Error& error) {
            log::info(kArea, "短信失败===" + error.message);
            if (auto& finish = shareOXLogin().OXSaiSmsFinish) finish(error.message);
        });
}

void OXLogin::OXSmsStartWithNum(const std::string& phone, const std::string& secret) {
    sms("/index.php/app/sms/send_sms_code",
        fnd::Value{{"app_id", settingText("OXapp_id")}, {"sms_secret", secret}, {"phone_num", phone}});
}

void OXLogin::OXSmsCheckWithNum(const std::string& phone, const std::string& code) {
    sms("/index.php/app/sms/check_code",
        fnd::Value{{"app_id", settingText("OXapp_id")}, {"phone_num", phone}, {"check_code", code}});
}

std::string OXLogin::timestap13() {
    char text[32];
    // wallTime counts seconds, so 1700000000.1232 becomes "1700000000123"; "%.0f" rounds and
    // leaves no decimal point.
    std::snprintf(text, sizeof text, "%.0f", fnd::Scheduler::main().wallTime() * 1000);
    return text;
}

std::string OXLogin::randomNumber() {
    std::uint32_t random = 0;
    // If no random bytes can be had, the suffix is "0000" and only the time part tells two numbers
    // apart.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random) != 1) random = 0;
    char digits[8];
    // Padded to four digits, so the result keeps its length: 70042 % 10000 is 42 and gives "0042",
    // 17 digits in all with the stamp.
    std::snprintf(digits, sizeof digits, "%.4u", static_cast<unsigned>(random % 10000));
    return timestap13() + digits;
}

std::string OXLogin::MD5WithInput(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) return "";
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The padding keeps two digits per byte: 10 gives "0a". With "a" alone the text would be
        // shorter than 32 digits. The buffer holds the two digits and the terminator.
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

std::string OXLogin::queryHost() {
    // The variable is read on each call and used only when it is an http address; otherwise the
    // maker's host is returned, which may be "".
    if (const char* host = std::getenv("PORTICO_ONEKEY_HOST"); host && fnd::isHttpUrl(host)) return host;
    return MakerService::serviceHost();
}

void OXNetworkManager::post(const std::string& url, const fnd::Value& parameters,
                            std::function<void(const fnd::Value&)> success,
                            std::function<void(const std::string&)> failure,
                            std::function<void(const fnd::Error&)> netFail) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = kQueryTimeout;
    request.handleCookies = false;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    request.body = parameters.dump(4);
    net::HttpClient::shared().send(
        std::move(request), [success, failure, netFail](std::shared_ptr<const net::HttpOperation> op) {
            if (op->error) {
                log::info(kArea, op->error->message);
                if (netFail) netFail(*op->error);
                return;
            }
            // Parsing with exceptions off marks a malformed body as discarded instead of throwing
            // inside the handler.
            const fnd::Value answer = fnd::Value::parse(op->response.body, nullptr, false);
            if (answer.is_discarded() || !answer.is_object()) {
                log::info(kArea, "数据无法解析");
                return;
            }
            // An answer without "code" yields "" and therefore goes to failure, not to success.
            const std::string code = fnd::textOf(answer, "code").value_or("");
            if (code == "00000") {
                if (success) success(answer);
            } else {
                log::info(kArea, "query answered " + code);
                if (failure) failure(code);
            }
        });
}

namespace testing {
void resetOXLogin() {
    auto& login = OXLogin::shareOXLogin();
    // Assigns a fresh value in place, which drops the blocks, token and pending mark while the
    // address registered with the SDK stays the same.
    login = OXLogin();
    sdk::testing::resetOneKey();
}
} // namespace testing

} // namespace portico
