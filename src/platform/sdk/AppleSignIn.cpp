/*
 * Turns a scripted reply into a sign-in outcome. performRequests records the request and asks the
 * script; the reply goes to answer(), which calls exactly one of the delegate's two methods. The
 * delegate is carried across that wait as a raw pointer.
 */
#include "platform/sdk/AppleSignIn.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/sdk/SdkScript.h"

namespace portico::sdk {

namespace {

void answer(const fnd::Value& reply, ASAuthorizationControllerDelegate* delegate) {
    const std::string kind = SdkScript::kindOf(reply);
    auto fail = [delegate](long code) {
        delegate->didCompleteWithError(
            fnd::Error{ASAuthorizationController::kErrorDomain, code, "authorization failed"});
    };
    // Refusals are tested before a credential is built, so a reply holding both "error" and "user"
    // reports the error.
    if (kind == "cancel") return fail(1001);
    if (kind == "fail") return fail(1000);
    if (const auto* error = fnd::find(reply, "error")) return fail(static_cast<long>(fnd::intValue(*error)));
    ASAuthorization authorization;
    const std::string credential = fnd::textOf(reply, "credential").value_or("appleid");
    authorization.credential = credential == "password" ? ASAuthorization::Credential::Password
                               : credential == "other"  ? ASAuthorization::Credential::Other
                                                        : ASAuthorization::Credential::AppleID;
    authorization.user = fnd::textOf(reply, "user").value_or("000000." + randomNonce());
    // The default has a token's three dotted parts, but the middle one encodes a nonce rather than
    // claims; code that reads claims needs a scripted token.
    authorization.identityToken = fnd::textOf(reply, "identityToken")
                                      .value_or(fnd::base64Encode(R"({"alg":"RS256"})") + "." +
                                                fnd::base64Encode(randomNonce()) + ".signature");
    delegate->didCompleteWithAuthorization(authorization);
}

} // namespace

void ASAuthorizationController::performRequests(const std::vector<std::string>& requestedScopes,
                                                ASAuthorizationControllerDelegate* delegate) {
    std::string scopes;
    // "fullName" and "email" are recorded as "fullName,email".
    for (const auto& scope : requestedScopes)
        scopes += (scopes.empty() ? "" : ",") + scope;
    recordCall("ASAuthorizationController.performRequests " + scopes);
    SdkScript::ask("apple", "通过Apple登录", [delegate](fnd::Value reply) {
        // With a null delegate the script is still asked and its reply dropped.
        if (delegate) answer(reply, delegate);
    });
}

} // namespace portico::sdk
