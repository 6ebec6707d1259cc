// What the side menu's share panel asks of the sharing services: the panel itself and the WeChat,
// QQ, Weibo and system-sheet targets. The accounts layer plugs its services in at start-up; while
// none is plugged the share entry shows nothing (a log line says why).
//
// Threads: main queue only.
#pragma once

#include "core/ShareItems.h"
#include "core/ShareMsg.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico {

// The picture shared with a message: its bytes (none when it could not be had), and whether it is
// the application's icon taken because the message named no picture.
struct ShareImage {
    std::vector<std::uint8_t> bytes;
    bool isLocal = false;
};

class ShareServices {
public:
    virtual ~ShareServices() = default;

    // The installed services; nullptr while none is plugged.
    static std::shared_ptr<ShareServices> shared();
    static void setShared(std::shared_ptr<ShareServices> services);

    // Shows the panel over the view with the items; `select` hears the item chosen.
    virtual void showPanel(const ui::ViewPtr& view, const std::vector<ShareItem>& items,
                           std::function<void(const ShareItem&)> select) = 0;
    // WeChat: style 1 the timeline, 0 a chat.
    virtual void shareToWeChat(const ShareMsg& message, const ShareImage& image, int style) = 0;
    virtual void shareToQZone(const ShareMsg& message, const ShareImage& image) = 0;
    virtual void shareToQQ(const ShareMsg& message, const ShareImage& image) = 0;
    virtual void shareToWeibo(const ShareMsg& message, const ShareImage& image) = 0;
    // The system share sheet with the title, picture and link that are present, from the screen.
    virtual void presentSystemShare(const ui::ViewControllerPtr& from, const std::string& title,
                                    const ui::ImagePtr& image, const std::string& link) = 0;
};

} // namespace portico
