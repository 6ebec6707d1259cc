// The targets of the share panel, in the panel's order, with the condition for each to be shown: the
// WeChat items when the WeChat id is set and WeChat is installed, the QQ items likewise, Weibo when
// its id is set, the system sheet always, the browser when "JSControlOpenUrl" is on, the copy always.
// The page's share command and the side menu's share entry show the same list.
//
// Threads: any (reads the settings and the SDKs' installed checks).
#pragma once

#include <string>
#include <vector>

namespace portico {

// One item: the visible title (which also selects the target) and the bundle icon's name.
struct ShareItem {
    std::string title;
    std::string icon;
    bool operator==(const ShareItem&) const = default;
};

class ShareItems {
public:
    ShareItems() = delete;

    static constexpr const char* kMoment = "朋友圈";
    static constexpr const char* kWeixin = "微信好友";
    static constexpr const char* kQZone = "QQ空间";
    static constexpr const char* kQQ = "QQ好友";
    static constexpr const char* kWeibo = "微博";
    static constexpr const char* kSystemShare = "系统分享";
    static constexpr const char* kBrowser = "浏览器打开";
    static constexpr const char* kCopyLink = "复制链接";

    // The items this device can serve now, in the panel's order (never empty).
    static std::vector<ShareItem> shownItems();
};

} // namespace portico
