/*
 * Turns a list of web addresses into one system share sheet of pictures. Both entry points run the
 * same routine and differ only in the activities they exclude. Control goes from the main queue to
 * a worker, which downloads, scales and re-encodes, and back to the main queue, which hides the
 * indicator and presents the sheet. Calls share nothing but the fixed exclusion list; each share
 * carries its own data in its closures.
 */
#include "accounts/WXShareImages.h"

#include "accounts/ActivityViewController.h"
#include "core/ImageLoader.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace portico::WXShareImages {

namespace {

constexpr double kLargestSide = 1280;

void share(const std::shared_ptr<ui::ViewController>& from, const std::vector<std::string>& images,
           std::vector<std::string> excluded) {
    // Without a controller there is nowhere to present, so this returns before showing an
    // indicator that no later step would hide.
    if (!from) return;
    std::shared_ptr<ui::View> window = ui::Application::sharedApplication().keyWindow();
    if (window) ui::ProgressHUD::showHUDAddedTo(window, ui::Animated::Yes);
    // Taken from the addresses asked for, before any download, so a failed one does not make the
    // others larger: of four with one failed, the remaining three are still limited to 640.
    const double limit = sideLimitFor(images.size());
    // The closure holds the controller and the window, so both outlive the downloads and the
    // indicator is hidden on the window that received it, even if another became key meanwhile.
    fnd::Scheduler::main().global([from, images, excluded = std::move(excluded), window, limit] {
        std::vector<ui::ImagePtr> fetched;
        // Each download blocks until it ends, so the order is kept and the timeouts of dead
        // addresses add up.
        for (const auto& address : images)
            if (auto image = downloadImageWithURL(address)) fetched.push_back(std::move(image));
        auto pictures = getJPEGImagerImgArr(fetched, limit);
        fnd::Scheduler::main().async([from, pictures = std::move(pictures), excluded, window] {
            if (window)
                for (const auto& hud : ui::ProgressHUD::allHUDsForView(window))
                    hud->hideAnimated(ui::Animated::Yes);
            std::vector<ActivityItem> items;
            for (const auto& picture : pictures)
                items.push_back({ActivityItem::Kind::Image, "", picture});
            from->presentViewController(ActivityViewController::create(std::move(items), excluded),
                                        ui::Animated::Yes);
        });
    });
}

} // namespace

const std::vector<std::string>& excludedForWeChat() {
    static const std::vector<std::string> types = {"postToFacebook",
                                                   "postToTwitter",
                                                   "postToWeibo",
                                                   "message",
                                                   "mail",
                                                   "print",
                                                   ActivityViewController::kTypeCopy,
                                                   "assignToContact",
                                                   ActivityViewController::kTypeSaveImage,
                                                   "addToReadingList",
                                                   "postToFlickr",
                                                   "postToVimeo",
                                                   "postToTencentWeibo",
                                                   "airDrop",
                                                   "openInIBooks"};
    return types;
}

void shareImagesToWXSceneTimeline(const std::shared_ptr<ui::ViewController>& from,
                                  const std::vector<std::string>& images, const std::string&) {
    share(from, images, excludedForWeChat());
}

void shareImagesToSystem(const std::shared_ptr<ui::ViewController>& from,
                         const std::vector<std::string>& images) {
    share(from, images, {});
}

ui::ImagePtr downloadImageWithURL(const std::string& url) {
    if (!ImageLoader::isWebAddress(url)) return nullptr;
    net::HttpRequest request;
    request.url = url;
    request.timeout = ImageLoader::kTimeout;
    const auto op = net::HttpClient::shared().perform(request);
    if (op.error || !op.response.isSuccess()) return nullptr;
    return ui::Image::fromData(op.response.body);
}

double sideLimitFor(std::size_t count) {
    // Zero counts as one to avoid dividing by zero. Nine pictures get 1280 / 3, about 426.7.
    return kLargestSide / std::sqrt(static_cast<double>(count == 0 ? 1 : count));
}

// Brings the longer side to the limit and derives the other from the ratio: 1920 × 1080 with limit
// 640 becomes 640 × 360. A picture that fits keeps its size but is still redrawn and re-encoded.
ui::ImagePtr getJPEGImagerImg(const ui::ImagePtr& image, double limit) {
    if (!image) return nullptr;
    const ui::Size size = image->size();
    ui::Size target = size;
    if (size.width > limit || size.height > limit) {
        if (size.width > size.height)
            target = {limit, size.height * limit / size.width};
        else
            target = {size.width * limit / size.height, limit};
    }
    auto drawn = image->withScale(1.0)->resized(target);
    if (!drawn) return nullptr;
    auto bytes = drawn->pngData();
    // JPEG at full quality is tried only when PNG encoding gave no bytes.
    if (bytes.empty()) bytes = drawn->jpegData(1.0);
    return ui::Image::fromData(bytes);
}

std::vector<ui::ImagePtr> getJPEGImagerImgArr(const std::vector<ui::ImagePtr>& images, double limit) {
    std::vector<ui::ImagePtr> out;
    for (const auto& image : images)
        if (auto encoded = getJPEGImagerImg(image, limit)) out.push_back(std::move(encoded));
    return out;
}

} // namespace portico::WXShareImages
