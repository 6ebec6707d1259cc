// A sign-in asked for by a page: the platform ("WEIXIN", "QQ" or "SINA"), the page address that
// receives the result (may be empty) and the page function that receives it when there is none.
// Values only; any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace portico {

struct LoginMsg {
    std::string platform;
    std::string forwardurl;
    std::string callbackMethod;
};

// The result of a sign-in: success and the user's fields (a dictionary of texts; WeChat adds the
// other values of its profile). On failure: false and null.
using LoginFinish = std::function<void(bool success, fnd::Value user)>;

} // namespace portico
