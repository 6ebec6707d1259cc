// The sharing services the lower layers ask for (ShareServices for the side menu's share entry, the
// web screen's share function), plugged in at start-up: the share panel, the WeChat shares and the
// system share sheet. QQ and Weibo shares are not available on this system (a log line says so).
//
// Threads: main queue only.
#pragma once

#include "shell/ShareServices.h"

namespace portico {

class AccountsShareServices : public ShareServices {
public:
    // Installs the services, the web screen's share function and the sheet that asks the user in
    // place of a client application (StandInSheet).
    static void plug();

    void showPanel(const ui::ViewPtr& view, const std::vector<ShareItem>& items,
                   std::function<void(const ShareItem&)> select) override;
    void shareToWeChat(const ShareMsg& message, const ShareImage& image, int style) override;
    void shareToQZone(const ShareMsg& message, const ShareImage& image) override;
    void shareToQQ(const ShareMsg& message, const ShareImage& image) override;
    void shareToWeibo(const ShareMsg& message, const ShareImage& image) override;
    void presentSystemShare(const ui::ViewControllerPtr& from, const std::string& title,
                            const ui::ImagePtr& image, const std::string& link) override;
};

} // namespace portico
