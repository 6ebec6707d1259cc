// Stand-in for the phone's Sign in with Apple service. Apple's service does not exist here, so the
// outcome comes from the SDK script's "apple" entry (SdkScript), one answer per request: "approve"
// (an Apple ID credential with a fresh user identifier and identity token), "cancel" (error 1001),
// "fail" (error 1000), or an object with "user" and "identityToken" (an Apple ID credential),
// "credential": "password" or "other" (a credential of that kind), or "error": a code. With no
// answer left the user is asked (the asker sheet) or, headless, it is cancelled.
//
// Threads: main queue only; the delegate is called on it, never during performRequests.
#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <vector>

namespace portico::sdk {

struct ASAuthorization {
    enum class Credential { AppleID, Password, Other };
    Credential credential = Credential::AppleID;
    std::string user;
    std::string identityToken; // the token's bytes
};

class ASAuthorizationControllerDelegate {
public:
    virtual ~ASAuthorizationControllerDelegate() = default;
    virtual void didCompleteWithAuthorization(const ASAuthorization& authorization) = 0;
    // The error's code is the service's (1000 unknown, 1001 cancelled, 1002 invalid response,
    // 1003 not handled, 1004 failed).
    virtual void didCompleteWithError(const fnd::Error& error) = 0;
};

class ASAuthorizationController {
public:
    static constexpr const char* kErrorDomain = "com.apple.AuthenticationServices.AuthorizationError";
    // One Apple ID request with the scopes ("fullName", "email"); the delegate must outlive the
    // answer (the application's lives for the whole run).
    static void performRequests(const std::vector<std::string>& requestedScopes,
                                ASAuthorizationControllerDelegate* delegate);
};

} // namespace portico::sdk
