// Sharing for the web container: the share panel for a page (title, text, picture, link), the
// direct share to a platform the page names, and the answer "1"/"0" to the page function once the
// client reports back. The container is held weakly throughout: a share whose page has gone
// answers nothing.
//
// The share picture is fetched on a worker (a HUD over the container meanwhile) before the panel
// opens; only http(s) addresses are fetched, any other text names a bundle picture by its safe base
// name. Without a picture the application's icon is shared.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCall.h"
#include "core/ShareMsg.h"
#include "platform/ui/Image.h"
#include "shell/ShareServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace portico {

class PWKWebView;

class PageShare {
public:
    PageShare() = delete;

    using Finish = std::function<void(bool success, const std::optional<std::string>& text)>;

    // The share panel for a page.
    static void jsShareMsg(BridgeContainer& bridge, ShareMsg message);
    // Straight to "WEIXIN_TIMELINE", "WEIXIN", "QZONE", "QQ" or "SINA"; any other name does nothing.
    static void jsShareMsgPlatformType(BridgeContainer& bridge, ShareMsg message,
                                       const std::string& platform);
    // The picture at imageurl straight to a platform, as a plain picture share (no title, text or
    // link; no icon in place of a picture that cannot be had).
    static void jsShareImagePlatform(BridgeContainer& bridge, ShareMsg message, const std::string& platform);
    // The screen as it shows now straight to a platform; the screenshot is also kept in the album.
    static void jsShareCutImagePlatform(BridgeContainer& bridge, ShareMsg message,
                                        const std::string& platform);

    // The share panel for a picture: the app targets and the system sheet (no browser, no copy),
    // image-only shares. The picture is fetched before the panel opens.
    static void jsShareImage(BridgeContainer& bridge, ShareMsg message);
    // The same panel for the screen as it shows before the panel opens; the screenshot is also kept
    // in the album, and the system sheet shares it.
    static void jsShareCutImage(BridgeContainer& bridge, ShareMsg message);

    // The share-result answer: "1" or "0" to the function, in the container while it lives.
    static Finish shareResultAnswer(std::weak_ptr<BridgeContainer> container, std::string callbackMethod);

    // The picture of a message: fetched (http(s)), a bundle picture by its safe base name, or the
    // application's icon (local) when the message names none, whose name then goes into imageurl.
    static void shareImageFor(ShareMsg& message, std::function<void(ShareImage)> done);

    // Decodes a page's title or text by the page's character set; the text stays as it is when it
    // does not decode.
    static std::string decodedByCharset(const std::string& text, const std::optional<std::string>& charset);

    // Sends the message to the panel item of that title, with the page's answer for app targets.
    // The system sheet shares `sheetPicture` when given, else the picture the message names.
    static void shareTo(const std::string& title, const ShareMsg& message, const ShareImage& image,
                        const std::weak_ptr<PWKWebView>& container,
                        const ui::ImagePtr& sheetPicture = nullptr);
};

} // namespace portico
