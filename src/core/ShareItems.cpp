/*
 * Builds the share list from a fixed table in which every target carries its own condition,
 * evaluated anew on each call, so a changed setting or a newly installed app counts the next time
 * the list is asked for.
 */
#include "core/ShareItems.h"

#include "core/ReadUrlScheme.h"
#include "platform/sdk/SocialClients.h"
#include "settings/SettingsReaders.h"

#include <functional>

namespace portico {

namespace {

// An empty id counts as no id, the same as a missing one.
bool isSet(const std::optional<std::string>& id) {
    return id && !id->empty();
}

struct Row {
    ShareItem item;
    std::function<bool()> shown;
};

} // namespace

std::vector<ShareItem> ShareItems::shownItems() {
    const auto weChat = [] { return isSet(ReadUrlScheme::getWXID()) && sdk::WXApi::isWXAppInstalled(); };
    const auto qq = [] { return isSet(ReadUrlScheme::getQQID()) && sdk::QQApiInterface::isQQInstalled(); };
    // The order of the rows is the order of the panel. The two rows that return true keep the
    // result from ever being empty.
    const Row rows[] = {
        {{kMoment, "moment"}, weChat},
        {{kWeixin, "weixin"}, weChat},
        {{kQZone, "qqZone"}, qq},
        {{kQQ, "qq"}, qq},
        {{kWeibo, "sina"}, [] { return isSet(ReadUrlScheme::getWBID()); }},
        {{kSystemShare, "systemShare"}, [] { return true; }},
        {{kBrowser, "browser"}, [] { return settingOn("JSControlOpenUrl"); }},
        {{kCopyLink, "copyLink"}, [] { return true; }},
    };
    std::vector<ShareItem> shown;
    for (const auto& row : rows)
        if (row.shown()) shown.push_back(row.item);
    return shown;
}

} // namespace portico
