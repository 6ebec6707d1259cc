/*
 * Sends the authorisation request with the shared object as its delegate, so the outcome comes
 * back into one of the two didComplete methods. SignAppleFinish is read when the credential
 * arrives, so it has to be set by then or the result is lost.
 */
#include "accounts/SignWithAppleTool.h"

#include "core/AlertView.h"
#include "platform/foundation/Log.h"

namespace portico {

SignWithAppleTool& SignWithAppleTool::SignAppleTool() {
    static SignWithAppleTool tool;
    return tool;
}

void SignWithAppleTool::ApplySignAppleAuthorization() {
    sdk::ASAuthorizationController::performRequests({"fullName", "email"}, this);
}

void SignWithAppleTool::didCompleteWithAuthorization(const sdk::ASAuthorization& authorization) {
    switch (authorization.credential) {
    case sdk::ASAuthorization::Credential::AppleID:
        if (SignAppleFinish) SignAppleFinish(authorization.user, authorization.identityToken);
        break;
    case sdk::ASAuthorization::Credential::Password:
        break;
    case sdk::ASAuthorization::Credential::Other:
        log::info("apple", "授权信息均不符");
        break;
    }
}

void SignWithAppleTool::didCompleteWithError(const fnd::Error& error) {
    log::info("apple", "Handle error：" + std::to_string(error.code));
    // The user's own cancellation (1001) raises this alert too. A code without a text, such as
    // 1005, shows the title over an empty message.
    showAlertView("授权失败", errorText(error.code).value_or(""));
}

std::optional<std::string> SignWithAppleTool::errorText(long code) {
    switch (code) {
    case 1000:
        return "授权请求失败未知原因";
    case 1001:
        return "用户取消了授权请求";
    case 1002:
        return "授权请求响应无效";
    case 1003:
        return "未能处理授权请求";
    case 1004:
        return "授权请求失败";
    default:
        return std::nullopt;
    }
}

} // namespace portico
