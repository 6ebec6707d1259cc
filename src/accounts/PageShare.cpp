/*
 * Takes a page's share request, readies its picture and sends the message to one target, chosen
 * from a panel or named by the page. The entry points first ask sharingContainer for a web
 * container with sharing on, then get the picture through shareImageFor or a screenshot, and hand
 * over to shareTo, directly or on the panel's choice. The message travels in a shared_ptr because
 * it is needed after the call that brought it has returned. App targets report through a block
 * that reaches the page by a weak reference; the system sheet, the browser and the copy give the
 * page no answer.
 */
#include "accounts/PageShare.h"

#include "accounts/ActivityViewController.h"
#include "accounts/QQLoginAndShare.h"
#include "accounts/ScreenCut.h"
#include "accounts/WBLoginAndShare.h"
#include "accounts/WXLoginAndShare.h"
#include "core/AlertView.h"
#include "core/BrowserType.h"
#include "core/ImageLoader.h"
#include "core/ShareItems.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/device/Clipboard.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/JsonHelpers.h"
#include "web/PWKWebView.h"

namespace portico {

namespace {

constexpr const char* kLogArea = "share";

std::vector<std::uint8_t> bundlePictureBytes(const std::string& name) {
    auto image = imageNamed(name);
    return image ? ScreenCut::shareBytes(*image) : std::vector<std::uint8_t>{};
}

ui::ViewPtr panelHost(PWKWebView& container) {
    ui::ViewPtr host = container.window();
    return host ? host : container.shared_from_this();
}

// Style tells this client's two targets apart: shareTo passes 1 for kMoment and 0 for kWeixin. The
// block sits on the shared client object, so a new share replaces the one before it.
void shareToWeChat(const ShareMsg& m, const ShareImage& image, int style, const PageShare::Finish& answer) {
    auto& wx = WXLoginAndShare::loginAndShare();
    wx.shareWithTitle(m.title, m.content, m.targetUrl, image.bytes, image.isLocal, style, m.imageurl);
    wx.shareFinishi = answer;
}

// The system share sheet with the items present, from the container's screen.
void presentSystemShare(const std::weak_ptr<PWKWebView>& weak, const std::string& title,
                        const ui::ImagePtr& picture, const std::string& link) {
    // The screen is looked up only now, since loading a picture may have taken time; with the page
    // or its screen gone, no sheet opens.
    auto container = weak.lock();
    auto from = container ? container->viewController() : nullptr;
    if (!from) return;
    std::vector<ActivityItem> items;
    // Absent parts are left out rather than sent empty: a picture share, whose title and link were
    // cleared, offers the picture alone.
    if (!title.empty()) items.push_back({ActivityItem::Kind::Text, title, nullptr});
    if (picture) items.push_back({ActivityItem::Kind::Image, "", picture});
    if (!link.empty()) items.push_back({ActivityItem::Kind::Link, link, nullptr});
    from->presentViewController(ActivityViewController::create(std::move(items)), ui::Animated::Yes);
}

// The web page container that shares, while sharing is on; nothing otherwise (with the alert).
PWKWebView* sharingContainer(BridgeContainer& bridge) {
    auto* web = dynamic_cast<PWKWebView*>(&bridge);
    if (!web) return nullptr; // only a web page container shares, signs in and scans
    if (!settingOn("is_share")) {
        showAlertView("提示", "没有开启分享功能");
        return nullptr;
    }
    return web;
}

std::weak_ptr<PWKWebView> weakOf(PWKWebView& container) {
    return std::static_pointer_cast<PWKWebView>(container.shared_from_this());
}

// The panel item a platform name stands for, compared exactly; nothing for another name.
const char* platformItem(const std::string& platform) {
    // "WEIXIN" gives kWeixin, while "weixin" falls through to null and the callers stop there. The
    // result points to a constant, not into the page's text, so later callbacks can hold it.
    static const std::pair<const char*, const char*> kPlatforms[] = {
        {"WEIXIN_TIMELINE", ShareItems::kMoment},
        {"WEIXIN", ShareItems::kWeixin},
        {"QZONE", ShareItems::kQZone},
        {"QQ", ShareItems::kQQ},
        {"SINA", ShareItems::kWeibo},
    };
    for (const auto& [name, item] : kPlatforms)
        if (platform == name) return item;
    return nullptr;
}

// The panel of a picture share: the app targets and the system sheet, no browser, no copy.
void showPicturePanel(PWKWebView& container, const std::shared_ptr<ShareMsg>& message, ShareImage image,
                      const ui::ImagePtr& sheetPicture) {
    auto services = ShareServices::shared();
    if (!services) return;
    auto items = ShareItems::shownItems();
    // These two items work on the link, and a picture share has none.
    std::erase_if(items, [](const ShareItem& item) {
        return item.title == ShareItems::kBrowser || item.title == ShareItems::kCopyLink;
    });
    image.isLocal = false;
    services->showPanel(panelHost(container), items,
                        [weak = weakOf(container), message, image, sheetPicture](const ShareItem& item) {
                            log::info(kLogArea, "选中" + item.title + "项");
                            PageShare::shareTo(item.title, *message, image, weak, sheetPicture);
                        });
}

// A picture share carries no title, text or link.
std::shared_ptr<ShareMsg> pictureOnly(ShareMsg message) {
    // The empty link is what makes the QQ shares send a bare picture, and the empty title and link
    // drop out of the system sheet. The picture address and the page's callback name stay, as
    // later steps still read them.
    message.title.clear();
    message.content.clear();
    message.targetUrl.clear();
    return std::make_shared<ShareMsg>(std::move(message));
}

} // namespace

PageShare::Finish PageShare::shareResultAnswer(std::weak_ptr<BridgeContainer> container,
                                               std::string callbackMethod) {
    return [container = std::move(container),
            callbackMethod = std::move(callbackMethod)](bool success, const std::optional<std::string>&) {
        if (auto c = container.lock()) c->answerPage(callbackMethod, success ? "1" : "0");
    };
}

std::string PageShare::decodedByCharset(const std::string& text, const std::optional<std::string>& charset) {
    // Only the exact name "UTF-8" selects percent decoding; another name, or none because the
    // script failed, selects GBK. With "UTF-8" the text "%E4%BD%A0" becomes "你".
    const auto decoded = charset && *charset == "UTF-8" ? fnd::percentDecode(text) : stringFromGBK(text);
    return decoded ? *decoded : text;
}

void PageShare::shareImageFor(ShareMsg& message, std::function<void(ShareImage)> done) {
    // The icon's name is written back before done runs, because shareTo later reads imageurl to
    // find the picture for the system sheet. This is also the one branch that marks the image
    // local.
    if (message.imageurl.empty()) {
        message.imageurl = appIconName();
        ShareImage image{bundlePictureBytes(message.imageurl), true};
        fnd::Scheduler::main().async([done = std::move(done), image = std::move(image)] { done(image); });
        return;
    }
    if (!ImageLoader::isWebAddress(message.imageurl)) {
        // The address is page text, so it is cut to a base name before the bundle is asked. A text
        // that gives no such name yields empty bytes, not the icon.
        const auto name = fnd::safeBaseName(message.imageurl);
        ShareImage image{name ? bundlePictureBytes(*name) : std::vector<std::uint8_t>{}, false};
        fnd::Scheduler::main().async([done = std::move(done), image = std::move(image)] { done(image); });
        return;
    }
    ImageLoader::loadData(message.imageurl, [done = std::move(done)](std::optional<std::string> bytes) {
        done(ShareImage{bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end())
                              : std::vector<std::uint8_t>{},
                        false});
    });
}

void PageShare::jsShareMsg(BridgeContainer& bridge, ShareMsg message) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    PWKWebView& container = *web;
    // The script callback, the picture callback and the panel's choice hold this same message, so
    // a decode that ends after the panel opens still reaches the share.
    auto shared = std::make_shared<ShareMsg>(std::move(message));
    // The title and text are decoded once the page's character set is known; a choice made earlier
    // shares them as they came.
    if (auto page = container.myWebView()) {
        page->evaluateJavaScript("document.charset", [shared](fnd::Result<fnd::Value> result) {
            std::optional<std::string> charset;
            if (result && result->is_string()) charset = result->get<std::string>();
            shared->title = decodedByCharset(shared->title, charset);
            shared->content = decodedByCharset(shared->content, charset);
        });
    }
    const auto items = ShareItems::shownItems();
    // Settled before the wait for the picture, so a page that navigates meanwhile is still shared
    // under the address it had when it asked.
    if (shared->targetUrl.empty()) shared->targetUrl = container.currentUrl();
    std::weak_ptr<PWKWebView> weak = std::static_pointer_cast<PWKWebView>(container.shared_from_this());
    auto hud = ui::ProgressHUD::showHUDAddedTo(container.shared_from_this(), ui::Animated::Yes);
    shareImageFor(*shared, [weak, shared, items, hud](ShareImage image) {
        if (hud) hud->removeFromSuperview();
        auto c = weak.lock();
        auto services = ShareServices::shared();
        if (!c || !services) return;
        services->showPanel(panelHost(*c), items, [weak, shared, image](const ShareItem& item) {
            log::info(kLogArea, "选中" + item.title + "项");
            shareTo(item.title, *shared, image, weak);
        });
    });
}

void PageShare::shareTo(const std::string& title, const ShareMsg& m, const ShareImage& image,
                        const std::weak_ptr<PWKWebView>& weak, const ui::ImagePtr& sheetPicture) {
    // The lock lasts just long enough to copy a weak handle. With the page gone the handle stays
    // empty and the answer block does nothing, though a share to an app still goes out.
    std::weak_ptr<BridgeContainer> answerTo;
    if (auto c = weak.lock()) answerTo = c->weakBridgeContainer();
    const Finish answer = shareResultAnswer(answerTo, m.callbackMethod);
    if (title == ShareItems::kMoment) {
        shareToWeChat(m, image, 1, answer);
    } else if (title == ShareItems::kWeixin) {
        shareToWeChat(m, image, 0, answer);
    } else if (title == ShareItems::kQZone || title == ShareItems::kQQ) {
        auto& qq = QQLoginAndShare::loginAndShare();
        if (title == ShareItems::kQZone)
            qq.qZoneShareWithUrl(m.targetUrl, image.bytes, m.title, m.content, image.isLocal);
        else
            qq.qqShareWithUrl(m.targetUrl, image.bytes, m.title, m.content, image.isLocal);
        // The send has already happened here. That works because a failed send posts its report to
        // the main queue instead of calling the block at once. QQ's block carries no text, so the
        // wrapper passes none.
        qq.shareFinishi = [answer](bool ok) { answer(ok, std::nullopt); };
    } else if (title == ShareItems::kWeibo) {
        auto& wb = WBLoginAndShare::loginAndShare();
        wb.shareWithTitle(m.title, image.bytes, fnd::Value(), image.isLocal, m.targetUrl, m.content);
        wb.shareFinishi = [answer](bool ok) { answer(ok, std::nullopt); };
    } else if (title == ShareItems::kSystemShare) {
        log::info(kLogArea, "系统分享");
        // Copied because m is a reference and the picture may arrive after the message it refers
        // to is gone.
        const std::string link = m.targetUrl, words = m.title;
        // The sheet takes a picture object, not the bytes in image. A picture handed in comes
        // first, then a web address, then a bundle picture, which covers the icon name filled in
        // by shareImageFor.
        if (sheetPicture) {
            presentSystemShare(weak, words, sheetPicture, link);
        } else if (ImageLoader::isWebAddress(m.imageurl)) {
            ImageLoader::loadImage(m.imageurl, [weak, words, link](ui::ImagePtr picture) {
                presentSystemShare(weak, words, picture, link);
            });
        } else {
            const auto name = fnd::safeBaseName(m.imageurl);
            presentSystemShare(weak, words, name ? imageNamed(*name) : nullptr, link);
        }
    } else if (title == ShareItems::kBrowser) {
        log::info(kLogArea, "浏览器打开");
        if (!settingOn("JSControlOpenUrl")) {
            showAlertView("提示", "没有开启浏览器打开地址功能");
        } else if (weak.lock()) {
            BrowserType::openWithUrl(m.targetUrl);
        }
    } else if (title == ShareItems::kCopyLink) {
        log::info(kLogArea, "复制链接");
        device::Clipboard::shared().setString(m.targetUrl);
        showAlertView("复制成功", "");
    }
}

void PageShare::jsShareImage(BridgeContainer& bridge, ShareMsg message) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    auto shared = pictureOnly(std::move(message));
    auto hud = ui::ProgressHUD::showHUDAddedTo(web->shared_from_this(), ui::Animated::Yes);
    // Never the application's icon in place of the picture.
    auto open = [weak = weakOf(*web), shared, hud](ShareImage image) {
        if (hud) hud->removeFromSuperview();
        if (auto c = weak.lock()) showPicturePanel(*c, shared, std::move(image), nullptr);
    };
    // The empty address is caught here because shareImageFor would answer it with the icon. The
    // panel then opens with empty bytes, still after this function has returned.
    if (shared->imageurl.empty())
        fnd::Scheduler::main().async([open] { open(ShareImage{}); });
    else
        shareImageFor(*shared, open);
}

void PageShare::jsShareCutImage(BridgeContainer& bridge, ShareMsg message) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    // Taken before the panel opens, so the panel is not in it.
    ScreenCut::screenshot(
        [weak = weakOf(*web), shared = pictureOnly(std::move(message))](ui::ImagePtr picture) {
            auto container = weak.lock();
            if (!container) return;
            // The screenshot serves twice: encoded for the app targets, and as it is for the
            // system sheet, since imageurl does not describe it.
            ShareImage image{picture ? ScreenCut::shareBytes(*picture) : std::vector<std::uint8_t>{}, false};
            showPicturePanel(*container, shared, std::move(image), picture);
        });
}

void PageShare::jsShareMsgPlatformType(BridgeContainer& bridge, ShareMsg message,
                                       const std::string& platform) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    const char* title = platformItem(platform);
    if (!title) return;
    if (message.targetUrl.empty()) message.targetUrl = web->currentUrl();
    // Unlike jsShareMsg, this path does no character-set decoding: title and text go out as the
    // page sent them.
    auto shared = std::make_shared<ShareMsg>(std::move(message));
    shareImageFor(*shared, [weak = weakOf(*web), shared, title](ShareImage image) {
        shareTo(title, *shared, image, weak);
    });
}

void PageShare::jsShareImagePlatform(BridgeContainer& bridge, ShareMsg message, const std::string& platform) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    const char* title = platformItem(platform);
    if (!title) return;
    auto shared = pictureOnly(std::move(message));
    auto send = [weak = weakOf(*web), shared, title](ShareImage image) {
        image.isLocal = false;
        shareTo(title, *shared, image, weak);
    };
    if (shared->imageurl.empty())
        fnd::Scheduler::main().async([send] { send(ShareImage{}); });
    else
        shareImageFor(*shared, send);
}

void PageShare::jsShareCutImagePlatform(BridgeContainer& bridge, ShareMsg message,
                                        const std::string& platform) {
    auto* web = sharingContainer(bridge);
    if (!web) return;
    const char* title = platformItem(platform);
    if (!title) return;
    ScreenCut::screenshot(
        [weak = weakOf(*web), shared = pictureOnly(std::move(message)), title](ui::ImagePtr picture) {
            const ShareImage image{picture ? ScreenCut::shareBytes(*picture) : std::vector<std::uint8_t>{},
                                   false};
            // No sheet picture is passed, because platformItem never yields the system sheet.
            shareTo(title, *shared, image, weak);
        });
}

} // namespace portico
