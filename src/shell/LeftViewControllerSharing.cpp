// The side menu's share entry, advertisement strip and red packet.
#include "core/AdvData.h"
#include "core/AlertView.h"
#include "core/DataRequest.h"
#include "core/ImageLoader.h"
#include "core/MakerService.h"
#include "core/helpers/DictionaryHelpers.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/device/Clipboard.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "shell/GXViewController.h"
#include "shell/LeftViewController.h"
#include "web/RootContainer.h"
#include "web/SecondaryPage.h"
#include "web/ShareMsgSource.h"

namespace portico {

namespace {

// The loader hands picture data over as a string; the iterator range copies the whole of it, zero
// bytes included, and turns each char into an unsigned byte, so a char holding -1 becomes 255.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The PNG bytes of a bundle picture, or its JPEG bytes at full quality when it has no PNG form.
std::vector<std::uint8_t> bundlePictureBytes(const std::string& name) {
    auto image = imageNamed(name);
    // A name without a picture gives an empty vector, which the share image then carries in place
    // of an error.
    if (!image) return {};
    auto png = image->pngData();
    return png.empty() ? image->jpegData(1.0) : png;
}

} // namespace

// Walks from the root container to the selected tab and takes the first page of its navigation
// stack, so a page pushed on top is not the one asked. Where a link of that chain is missing, the
// method ends without telling the user.
void LeftViewController::share() {
    auto container = RootContainer::shared();
    auto tabs =
        std::dynamic_pointer_cast<GXViewController>(container ? container->mainViewController() : nullptr);
    if (!tabs) return;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    if (!navigation || navigation->viewControllers().empty()) return;
    auto source = std::dynamic_pointer_cast<ShareMsgSource>(navigation->viewControllers().front());
    if (!source) {
        log::info("shell", "the page shown has nothing to share");
        return;
    }
    // The message may arrive after the menu has gone, so the callback holds it weakly. The pointer
    // comes from this very object, which is why a static cast back to LeftViewController is
    // enough.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    source->getshareMsg([weak](const ShareMsg& message) {
        if (auto menu = std::static_pointer_cast<LeftViewController>(weak.lock())) menu->jsShareMsg(message);
    });
}

// Bundle pictures are ready at once, yet done is still queued on the main scheduler, so callers
// need not handle a call from inside this method. The flag in ShareImage is true just for the
// fallback icon.
void LeftViewController::shareImageFor(ShareMsg& message, std::function<void(ShareImage)> done) {
    if (message.imageurl.empty()) {
        // Written back before done is queued, because shareTo() later loads the system share's
        // picture by this name.
        message.imageurl = appIconName();
        ShareImage image{bundlePictureBytes(message.imageurl), true};
        fnd::Scheduler::main().async([done = std::move(done), image = std::move(image)] { done(image); });
        return;
    }
    if (message.imageurl == "AppIcon60x60") {
        ShareImage image{bundlePictureBytes(message.imageurl), false};
        fnd::Scheduler::main().async([done = std::move(done), image = std::move(image)] { done(image); });
        return;
    }
    // Fetched off the main loop; the panel waits for the picture or its failure.
    ImageLoader::loadData(message.imageurl, [done = std::move(done)](std::optional<std::string> bytes) {
        done(ShareImage{bytes ? bytesOf(*bytes) : std::vector<std::uint8_t>{}, false});
    });
}

// The setting and the services are checked before the picture is loaded, so a share that cannot
// happen costs no fetch. The panel opens from the picture's callback, and the tapped item goes to
// shareTo().
void LeftViewController::jsShareMsg(const ShareMsg& original) {
    if (!settingOn("is_share")) {
        showAlertView("提示", "没有开启分享功能");
        return;
    }
    auto services = ShareServices::shared();
    if (!services) {
        log::info("shell", "no share panel on this system yet; nothing is shared");
        return;
    }
    const auto items = ShareItems::shownItems();
    ShareMsg message = original;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // shareImageFor() may rewrite imageurl, and the tap comes after this method has returned. The
    // callbacks share this copy and so see the rewritten name, while the caller's message stays
    // unchanged.
    auto shared = std::make_shared<ShareMsg>(message);
    shareImageFor(*shared, [weak, items, shared](ShareImage image) {
        auto menu = std::static_pointer_cast<LeftViewController>(weak.lock());
        auto services = ShareServices::shared();
        // Menu and services are checked again because either may have gone while the picture was
        // loading.
        if (!menu || !services || !menu->isViewLoaded()) return;
        ui::ViewPtr over = menu->view()->window();
        if (!over) over = menu->view();
        services->showPanel(over, items, [weak, shared, image](const ShareItem& item) {
            if (auto m = std::static_pointer_cast<LeftViewController>(weak.lock()))
                m->shareTo(item, *shared, image);
        });
    });
}

// Items are recognised by title alone, so the panel has to carry the same ShareItems constants
// that are compared here; another title does nothing.
void LeftViewController::shareTo(const ShareItem& item, const ShareMsg& message, const ShareImage& image) {
    auto services = ShareServices::shared();
    if (!services) return;
    const std::string& title = item.title;
    if (title == ShareItems::kMoment) {
        // The last argument tells the two WeChat targets apart: 1 for kMoment, 0 for kWeixin.
        services->shareToWeChat(message, image, 1);
    } else if (title == ShareItems::kWeixin) {
        services->shareToWeChat(message, image, 0);
    } else if (title == ShareItems::kQZone) {
        services->shareToQZone(message, image);
    } else if (title == ShareItems::kQQ) {
        services->shareToQQ(message, image);
    } else if (title == ShareItems::kWeibo) {
        services->shareToWeibo(message, image);
    } else if (title == ShareItems::kSystemShare) {
        // A web picture is fetched first (off the main loop); a bundle picture is loaded by name.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        // Holds its own copy of the message, since a web picture can arrive after the referenced
        // one has ended.
        auto present = [weak, message](ui::ImagePtr picture) {
            auto menu = weak.lock();
            auto s = ShareServices::shared();
            if (menu && s) s->presentSystemShare(menu, message.title, picture, message.targetUrl);
        };
        if (message.imageurl.rfind("http", 0) == 0)
            ImageLoader::loadImage(message.imageurl, present);
        else
            present(imageNamed(message.imageurl));
    } else if (title == ShareItems::kBrowser) {
        openURLWithBrowser();
    } else if (title == ShareItems::kCopyLink) {
        device::Clipboard::shared().setString(message.targetUrl);
        showAlertView("复制成功", "");
    }
}

// Needs m_contentView to exist and contenViewWidth to be set. The width is copied here, so a later
// change of contenViewWidth does not reach the strip.
void LeftViewController::creatAdv() {
    m_advImgView = std::make_shared<ui::ImageView>();
    m_advImgView->setUserInteractionEnabled(true);
    ui::Constraints strip;
    strip.left = ui::Pin::fixed(0);
    strip.bottom = ui::Pin::fixed(0);
    strip.width = ui::Pin::fixed(contenViewWidth);
    strip.height = ui::Pin::fixed(kAdvHeight);
    m_advImgView->setConstraints(strip);
    m_contentView->addSubview(m_advImgView);
    auto button = ui::Button::create(ui::ButtonType::Custom);
    ui::Constraints pins = strip;
    // The button shares the strip's bottom edge, so it covers the lower 40 of the 49 points.
    pins.height = ui::Pin::fixed(40);
    button->setConstraints(pins);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    button->addTarget(
        [weak](ui::Control&) {
            if (auto m = std::static_pointer_cast<LeftViewController>(weak.lock())) m->jumpAdv();
        },
        ui::kControlEventTouchUpInside);
    m_advImgView->addSubview(button);
    setAdvImage();
}

// A refused answer clears the stored advertisement and a good one replaces it. A failed request
// leaves it alone, so jumpAdv() can still open an address from an earlier load.
void LeftViewController::setAdvImage() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    DataRequest request;
    request.PostForUrl(
        settingText("api_adve"), fnd::Value(),
        [weak](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
            if (!answerSucceeded(answer)) {
                AdvData::remove();
                return;
            }
            const fnd::Value* datas = fnd::find(*answer, "datas");
            const fnd::Value stored = datas ? *datas : fnd::Value();
            // Stored before the menu is looked up, so the data is kept even if the menu has gone.
            // Without "datas" a null value is stored, which the is_object() checks here and in
            // jumpAdv() treat as having no picture and no address.
            AdvData::store(stored);
            auto menu = std::static_pointer_cast<LeftViewController>(weak.lock());
            if (!menu || !menu->m_advImgView) return;
            const std::string picture = stored.is_object() ? stringForKey_qzm(stored, "ad_pic") : "";
            if (picture.empty()) {
                menu->m_advImgView->setHidden(true);
                return;
            }
            ImageLoader::loadImage(picture, [weak](ui::ImagePtr image) {
                auto m = std::static_pointer_cast<LeftViewController>(weak.lock());
                if (m && m->m_advImgView && image) m->m_advImgView->setImage(image);
            });
        },
        [](DataRequest::Operation, const fnd::Error& error) {
            log::info("shell", "the side menu's advertisement did not load: " + error.message);
        });
}

void LeftViewController::jumpAdv() {
    // The stored advertisement's own web address; nothing without one.
    const fnd::Value stored = AdvData::stored();
    const std::string address = stored.is_object() ? stringForKey_qzm(stored, "ad_url") : "";
    if (ImageLoader::isWebAddress(address)) openUrlWithPWKWebview(address);
}

// The tap opens the offer already held and reports its ID; the reply then replaces the offer, so a
// new address takes effect at the next tap.
void LeftViewController::getHongBao() {
    // Only a web address opens; the tap is counted either way.
    if (ImageLoader::isWebAddress(hongbaoURL)) pushToQRCodeResultControllerWithUrl(hongbaoURL, hongbaoTitle);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    MakerService::reportRedPacketTap(redpacketID, [weak](const std::optional<MakerService::Offer>& offer) {
        auto menu = std::static_pointer_cast<LeftViewController>(weak.lock());
        if (!menu || !offer) return;
        menu->hongbaoURL = offer->url;
        menu->hongbaoTitle = offer->title;
        menu->redpacketID = offer->redpacketID;
    });
}

// Presents the page over the menu as a full-screen modal and pushes nothing on a navigation stack.
// If no page can be made, nothing is shown.
void LeftViewController::pushToQRCodeResultControllerWithUrl(const std::string& url,
                                                             const std::string& title) {
    auto page = SecondaryPage::make(SecondaryPage::requestWithSettings(url, title));
    if (!page) return;
    page->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presentViewController(page, ui::Animated::Yes);
}

} // namespace portico
