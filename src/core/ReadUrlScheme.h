// The application's own URL schemes and the WeChat, QQ and Weibo client identifiers, read from the
// URL types ("CFBundleURLTypes") of the main bundle's Info.plist by the name of each type. Fixed
// template values mean that the customer has no such identifier. Any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace portico {

class ReadUrlScheme {
public:
    ReadUrlScheme() = delete;

    // The first scheme of the first URL type of that name with a non-empty scheme list.
    static std::optional<std::string> ReadUrlSchemeWithName(std::string_view name);
    // The same over a given info dictionary.
    static std::optional<std::string> schemeInInfo(const fnd::Value& info, std::string_view name);

    // "tencentId" without every "tencent" and blank; "0" gives nothing.
    static std::optional<std::string> getQQID();
    // "weiboId" without every "wb" and blank; "0" gives nothing.
    static std::optional<std::string> getWBID();
    // "wxId" without blanks; "WX" gives nothing.
    static std::optional<std::string> getWXID();
    // "QZMUrlScheme" as written: the scheme of incoming links.
    static std::optional<std::string> getQZMUrlScheme();
    // "BundleUrlScheme" as written: the return scheme given to payment pages.
    static std::optional<std::string> getBundleUrlScheme();
    // "H5WXPayScheme" without blanks; the template "QZMWEBWXPayScheme" gives "".
    static std::optional<std::string> getmyUrlScheme();
};

} // namespace portico
