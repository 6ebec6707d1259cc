// Share commands: the share panel for a page or a picture, straight shares to a platform the page
// names, WeChat video, music and mini-program shares, and the system share sheet. The app targets
// answer "1" or "0" once the client reports back; the answers hold the container weakly.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "accounts/ActivityViewController.h"
#include "accounts/PageShare.h"
#include "accounts/WXLoginAndShare.h"
#include "accounts/WXShareImages.h"
#include "core/ImageLoader.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ProgressHUD.h"

namespace portico::commands {

namespace {

// The body's share fields, all five.
ShareMsg messageOf(const fnd::Value& body) {
    // The values go in by position, so their order must match ShareMsg; a swap would still
    // compile, since all five are texts.
    return ShareMsg{textOf(body, "title"), textOf(body, "imageurl"), textOf(body, "content"),
                    textOf(body, "targetUrl"), textOf(body, "callbackMethod")};
}

// Matches the exact spelling, so "weixin" gives -1. shareMedia takes a negative number as "no such
// scene" and sends nothing.
int sceneOf(const std::string& platform) {
    if (platform == "WEIXIN") return 0;
    if (platform == "WEIXIN_TIMELINE") return 1;
    return -1;
}

// A picture that could not be loaded becomes an empty list of bytes, so the share can still go out
// without it.
std::vector<std::uint8_t> bytesOf(const std::optional<std::string>& bytes) {
    return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

// The system share sheet from the container's screen.
void presentSheet(BridgeCall& call, std::vector<ActivityItem> items) {
    // A container without a screen shows no sheet, and the items are dropped.
    auto from = call.container().viewController();
    if (from)
        from->presentViewController(ActivityViewController::create(std::move(items)), ui::Animated::Yes);
}

void share(BridgeCall& call) {
    PageShare::jsShareMsg(call.container(), messageOf(call.body()));
}

// Takes the same five fields as share, but goes straight to the platform named in the body instead
// of opening the panel.
void shareImgWithTxt(BridgeCall& call) {
    PageShare::jsShareMsgPlatformType(call.container(), messageOf(call.body()),
                                      textOf(call.body(), "platform"));
}

// Only the picture's address and the callback are filled in; title, content and target stay as a
// new ShareMsg has them.
void shareImgByPlatfrom(BridgeCall& call) {
    ShareMsg message;
    message.imageurl = textOf(call.body(), "imageurl");
    message.callbackMethod = call.callbackMethod();
    PageShare::jsShareImagePlatform(call.container(), message, textOf(call.body(), "platform"));
}

// The screen as it shows: the callback is all the message carries.
void shareCutImage(BridgeCall& call) {
    ShareMsg message;
    message.callbackMethod = call.callbackMethod();
    PageShare::jsShareCutImage(call.container(), message);
}

// Like shareCutImage, but for the one platform the body names.
void shareCImgByPlatform(BridgeCall& call) {
    ShareMsg message;
    message.callbackMethod = call.callbackMethod();
    PageShare::jsShareCutImagePlatform(call.container(), message, textOf(call.body(), "platform"));
}

// Video and music: a HUD while the thumbnail comes, then the answer is set and the share sent.
void shareMedia(BridgeCall& call, bool music) {
    // A copy, because the thumbnail may arrive after this call and its body have gone; the block
    // below reads all its fields from it.
    const fnd::Value body = call.body();
    auto hud = ui::ProgressHUD::showHUDAddedTo(call.container().containerView().shared_from_this(),
                                               ui::Animated::Yes);
    ImageLoader::loadData(textOf(body, "thumbImgUrl"), [body, hud, weak = call.weakContainer(),
                                                        music](std::optional<std::string> thumb) {
        // Removed before anything else, so the HUD also goes when the thumbnail failed or the
        // platform has no scene.
        if (hud) hud->removeFromSuperview();
        auto& wx = WXLoginAndShare::loginAndShare();
        // The answer sits on the one shared object, so a later share replaces it. It holds the
        // container weakly and takes the callback name from the copied body.
        wx.shareFinishi = PageShare::shareResultAnswer(weak, textOf(body, "callbackMethod"));
        const int scene = sceneOf(textOf(body, "platform"));
        // A platform other than the two sceneOf knows, such as "OTHER", ends here and nothing is
        // sent to the client.
        if (scene < 0) return;
        if (music)
            wx.shareMusicWithTitle(textOf(body, "title"), textOf(body, "description"),
                                   textOf(body, "musicUrl"), textOf(body, "musicDataUrl"), scene,
                                   bytesOf(thumb));
        else
            wx.shareVideoWithTitle(textOf(body, "title"), textOf(body, "description"),
                                   textOf(body, "videoUrl"), scene, bytesOf(thumb));
    });
}

void shareVideo(BridgeCall& call) {
    shareMedia(call, false);
}

void shareMusic(BridgeCall& call) {
    shareMedia(call, true);
}

// The card: its picture fetched on a worker, then the share, then the answer.
void shareApplet(BridgeCall& call) {
    // Copied for the same reason as in shareMedia: the fields are read only once the picture's
    // load has ended.
    const fnd::Value body = call.body();
    ImageLoader::loadData(
        textOf(body, "imageUrl"), [body, weak = call.weakContainer()](std::optional<std::string> image) {
            auto& wx = WXLoginAndShare::loginAndShare();
            // Sent whether or not the picture came; without one, the card gets empty bytes.
            wx.shareMiniProgramWithPageUrl(textOf(body, "pageUrl"), textOf(body, "appletId"),
                                           textOf(body, "path"), textOf(body, "title"), textOf(body, "desc"),
                                           bytesOf(image));
            wx.shareFinishi = PageShare::shareResultAnswer(weak, textOf(body, "callbackMethod"));
        });
}

// Builds the sheet in one block for both cases: with "imageurl" it waits for the picture, without
// it the block runs at once with none.
void systemShare(BridgeCall& call) {
    const fnd::Value body = call.body();
    // The container and its screen are looked up when the block runs, as the page may have closed
    // while the picture loaded.
    auto present = [body, weak = call.weakContainer()](ui::ImagePtr image) {
        auto container = weak.lock();
        auto from = container ? container->viewController() : nullptr;
        if (!from) return;
        // Items go in as link, picture, text, and only those at hand: a body with "targetUrl" and
        // "title" but no "imageurl" gives two items.
        std::vector<ActivityItem> items;
        if (has(body, "targetUrl"))
            items.push_back({ActivityItem::Kind::Link, textOf(body, "targetUrl"), nullptr});
        // A null picture is left out and the sheet still shows the rest, unlike systemShareImg,
        // where the picture is all there is.
        if (image) items.push_back({ActivityItem::Kind::Image, "", image});
        if (has(body, "title")) items.push_back({ActivityItem::Kind::Text, textOf(body, "title"), nullptr});
        from->presentViewController(ActivityViewController::create(std::move(items)), ui::Animated::Yes);
    };
    if (has(body, "imageurl"))
        ImageLoader::loadImage(textOf(body, "imageurl"), present);
    else
        present(nullptr);
}

void shareImage(BridgeCall& call) {
    ShareMsg message;
    message.imageurl = textOf(call.body(), "imageurl");
    message.callbackMethod = call.callbackMethod();
    PageShare::jsShareImage(call.container(), message);
}

// A list of addresses: the body's list, or a JSON list written as text; the texts in it.
std::vector<std::string> addressesOf(const fnd::Value& body, const char* key) {
    // A missing key leaves a null value, which is not an array and so takes the logged, empty path
    // below.
    const fnd::Value* value = fnd::find(body, key);
    fnd::Value list = value ? *value : fnd::Value();
    // The last argument turns parse exceptions off: '["a","b"]' becomes a list of two, while 'a,b'
    // becomes a value that is no array and ends in an empty result.
    if (list.is_string()) list = fnd::Value::parse(list.get<std::string>(), nullptr, false);
    std::vector<std::string> addresses;
    if (!list.is_array()) {
        log::info("share", std::string("no list of pictures in \"") + key + "\"");
        return addresses;
    }
    // Items that are not texts are skipped and the order is kept: ["a",3,"b"] gives "a" and "b".
    for (const auto& item : list)
        if (item.is_string()) addresses.push_back(item.get<std::string>());
    return addresses;
}

// The addresses may be an empty list, which is passed on as it is; the same holds for
// systemShareImgs.
void shareMultiImage(BridgeCall& call) {
    WXShareImages::shareImagesToWXSceneTimeline(
        call.container().viewController(), addressesOf(call.body(), "data"), textOf(call.body(), "descript"));
}

void systemShareImgs(BridgeCall& call) {
    WXShareImages::shareImagesToSystem(call.container().viewController(), addressesOf(call.body(), "images"));
}

void systemShareTxt(BridgeCall& call) {
    const std::string content = textOf(call.body(), "content");
    // Looks for "http" at position 0 only, and case counts: "https..." passes, while "see http..."
    // and "HTTP..." end here with no sheet. What passes is shared as a text item, not as a link.
    if (content.rfind("http", 0) != 0) return;
    presentSheet(call, {{ActivityItem::Kind::Text, content, nullptr}});
}

void systemShareImg(BridgeCall& call) {
    const std::string image = textOf(call.body(), "image");
    // The same prefix test as in systemShareTxt, made before any loading starts.
    if (image.rfind("http", 0) != 0) return;
    // A picture that cannot be had shows nothing.
    ImageLoader::loadImage(image, [weak = call.weakContainer()](ui::ImagePtr picture) {
        // Looked up only now, so a page closed during the load shows no sheet.
        auto container = weak.lock();
        auto from = container ? container->viewController() : nullptr;
        if (!from || !picture) return;
        from->presentViewController(
            ActivityViewController::create({{ActivityItem::Kind::Image, "", picture}}), ui::Animated::Yes);
    });
}

} // namespace

// The names on the left are the ones looked for in the command table, so their spelling and case
// must stay as they are, "ShareImgByPlatfrom" included.
fnd::Status plugShare(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"share", share},
                               {"ShareImgWithTxt", shareImgWithTxt},
                               {"ShareImgByPlatfrom", shareImgByPlatfrom},
                               {"ShareVideo", shareVideo},
                               {"ShareMusic", shareMusic},
                               {"shareApplet", shareApplet},
                               {"systemShare", systemShare},
                               {"shareImage", shareImage},
                               {"shareCutImage", shareCutImage},
                               {"ShareCImgByPlatform", shareCImgByPlatform},
                               {"ShareMultiImage", shareMultiImage},
                               {"systemShareTxt", systemShareTxt},
                               {"systemShareImg", systemShareImg},
                               {"systemShareImgs", systemShareImgs},
                           });
}

} // namespace portico::commands
