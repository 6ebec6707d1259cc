// Sign-in for a page: the platform chosen by the page ("WEIXIN", "QQ", "SINA", any case), and the
// result handed to it: a forward address loaded with the user's fields in its query, or the fields
// as JSON to the page function ("" on failure).
//
// A forward address counts only when it is an http(s) page of the customer's site; any other
// counts as absent (the result then goes to the page function). The container is held weakly.
//
// Threads: main queue only.
#pragma once

#include "accounts/LoginMsg.h"
#include "accounts/LoginResults.h"
#include "bridge/BridgeCall.h"

#include <memory>
#include <string>

namespace portico {

class PWKWebView;

class PageLogin {
public:
    PageLogin() = delete;

    static void jsLoginMsg(BridgeContainer& bridge, LoginMsg message);

    // The result handler of one sign-in.
    static LoginFinish bridgeLoginResultHandler(std::weak_ptr<PWKWebView> container, LoginMsg message,
                                                std::string platformText, Containers containers);

    // The forward address when the customer's site may receive the fields; "" otherwise.
    static std::string usableForwardUrl(const std::string& forwardurl);
};

} // namespace portico
