// The sheet that asks the user what a missing client application, store or service would have
// answered, when the SDK script has no answer left for it: an action sheet over the top screen of
// the key window naming the client and the request ("微信 · 微信登录"), with 同意 (the request goes
// through), 失败 (the client reports a failure) and 取消 (the user cancels). Without a screen to show
// it on, the request is cancelled.
//
// Threads: main queue only.
#pragma once

#include <string>

namespace portico {

class StandInSheet {
public:
    static constexpr const char* kApprove = "同意";
    static constexpr const char* kFail = "失败";
    static constexpr const char* kCancel = "取消";

    // Makes the sheet the SDK script's asker.
    static void install();
    // The client's name as the user knows it.
    static std::string clientName(const std::string& client);
};

} // namespace portico
