// Sign in with Apple: one authorisation with the full-name and e-mail scopes; an Apple ID
// credential hands its user identifier and identity token (as text) to SignAppleFinish. A password
// or other credential ends the flow without a result; an error shows the alert "授权失败" with the
// error code's text and calls no block.
//
// Threads: main queue only.
#pragma once

#include "platform/sdk/AppleSignIn.h"

#include <functional>
#include <optional>
#include <string>

namespace portico {

class SignWithAppleTool : public sdk::ASAuthorizationControllerDelegate {
public:
    static SignWithAppleTool& SignAppleTool();

    std::function<void(const std::string& user, const std::string& identityToken)> SignAppleFinish;

    void ApplySignAppleAuthorization();
    void didCompleteWithAuthorization(const sdk::ASAuthorization& authorization) override;
    void didCompleteWithError(const fnd::Error& error) override;

    // The text of an authorisation error code (1000 to 1004); nothing for other codes.
    static std::optional<std::string> errorText(long code);
};

} // namespace portico
