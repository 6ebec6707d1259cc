// The container's scrolling, its long-press menu (saving a picture, reading a code in it, copying
// addresses, opening a link in a browser), its insets on rotation, and the way back to the first
// page of the history.
#include "core/BrowserType.h"
#include "platform/device/BarcodeReader.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "settings/SettingsReaders.h"
#include "web/JSSDKManager.h"
#include "web/LongPressSheet.h"
#include "web/PWKWebView.h"
#include "web/RootContainer.h"
#include "web/ViewControllerLayout.h"

#include <ctime>

namespace portico {

using webview::WebView;

namespace {

// These two limits bound the fetch in handleLongPress, which runs on a background thread while the
// user sees nothing yet.
constexpr double kImageTimeout = 15;                     // seconds for the pressed image
constexpr std::size_t kImageMaxBytes = 20 * 1024 * 1024; // the largest pressed image fetched
constexpr double kNotchInset = 44;

} // namespace

// --- Scrolling ---

void PWKWebView::scrollViewWillBeginDragging(WebView& webView) {
    if (auto d = delegate()) d->webViewWillBeginDragging(*this);
    // startY keeps the vertical offset at which the drag began, narrowed to float.
    startY = static_cast<float>(webView.contentOffset().y);
}

void PWKWebView::scrollViewDidScroll(WebView& webView) {
    // Without pull-to-refresh the page cannot be pulled down past its top.
    if (!m_bridgeFields.canRefresh && webView.contentOffset().y < 0)
        webView.setContentOffset({webView.contentOffset().x, 0});
    // The delegate hears of the scroll after the clamp above, so an offset it reads is already the
    // corrected one.
    if (auto d = delegate()) d->webViewDidScroll(*this);
}

void PWKWebView::scrollViewDidEndDragging(WebView&, bool willDecelerate) {
    if (auto d = delegate()) d->webViewDidEndDragging(*this, willDecelerate);
}

void PWKWebView::scrollViewDidEndDecelerating(WebView&) {
    if (auto d = delegate()) d->webViewDidEndDecelerating(*this);
}

// --- Long press ---

bool PWKWebView::contextMenuForElement(WebView&, const webview::ElementInfo& element) {
    // Without any long-press feature the engine keeps its own menu.
    if (!longPressFeaturesOn()) return false;
    // With ShieldLongPress on nothing is shown, yet the press is still claimed by returning true,
    // so the engine's own menu stays away as well.
    if (!settingOn("ShieldLongPress")) handleLongPress(element);
    return true;
}

// A press on a bare link goes straight to the sheet. A press on a picture first fetches it and
// looks for a code in it, so its sheet appears only after that work has come back to the main
// thread.
void PWKWebView::handleLongPress(const webview::ElementInfo& element) {
    const std::string img = element.imageURL;
    const std::string href = element.linkURL;
    if (img.empty() && href.empty()) return;
    if (img.empty()) return showLongPressSheet(element, nullptr, std::nullopt);

    // The container may be gone before the fetch ends, so the task holds it weakly. The element is
    // captured by copy, because the caller's reference need not outlive this call.
    std::weak_ptr<PWKWebView> weak = self();
    // The picture is fetched and read off the main thread: only over the web, small and in time.
    fnd::Scheduler::main().global([weak, element] {
        std::shared_ptr<ui::Image> image;
        std::optional<std::string> code;
        // An address of another kind, such as a data: URL, leaves the image null and is then
        // treated like a failed fetch.
        if (fnd::isHttpUrl(element.imageURL)) {
            net::HttpRequest request;
            request.url = element.imageURL;
            request.timeout = kImageTimeout;
            request.maxBodyBytes = kImageMaxBytes;
            const net::HttpOperation operation = net::HttpClient::shared().perform(request);
            // A transport error, an unsuccessful status or a body that is no picture each leave
            // the image null, and then no code is looked for.
            if (!operation.error && operation.response.isSuccess())
                image = ui::Image::fromData(operation.response.body);
            if (image) code = device::BarcodeReader::decode(*image);
        }
        // The container and the panels are touched on the main thread, so the weak pointer is
        // locked only here.
        fnd::Scheduler::main().async([weak, element, image, code] {
            auto container = weak.lock();
            if (!container) return;
            // When saving or code reading is switched on, a missing picture ends the press with a
            // message and no sheet follows, even if the picture sits inside a link. With both off
            // the sheet still opens without the picture.
            if (!image && (settingOn("is_qcode") || settingOn("longClickSaveImage"))) {
                log::info("web", "the pressed picture could not be read");
                container->showMessage("读取图片失败");
                return;
            }
            container->showLongPressSheet(element, image, code);
        });
    });
}

// Builds the menu from what the press offers and what the settings allow. The element lives only
// for this call, so each action copies the address it needs.
void PWKWebView::showLongPressSheet(const webview::ElementInfo& element,
                                    const std::shared_ptr<ui::Image>& image,
                                    const std::optional<std::string>& code) {
    // The save action reads this member when it is tapped, so it has to be set before the sheet is
    // presented.
    if (image) saveImage = image;
    LongPressSheet::Press press;
    // This tells that the element has a picture address, not that the picture was read; image may
    // be null here.
    press.image = !element.imageURL.empty();
    press.link = !element.linkURL.empty();
    // A code that decodes to empty text counts as no code.
    press.code = code && !code->empty();
    const auto items = LongPressSheet::items(press, settingsLookup());
    if (items.empty()) return;
    auto sheet = ui::AlertController::create("", "", ui::AlertControllerStyle::ActionSheet);
    std::weak_ptr<PWKWebView> weak = self();
    const std::string qr = code.value_or("");
    for (const auto& item : items) {
        // Stays empty for Cancel, which has nothing to run.
        ui::AlertAction::Handler handler;
        switch (item.kind) {
        case LongPressSheet::Kind::SaveImage:
            // Weak, so an open sheet does not keep a closed container alive.
            handler = [weak](ui::AlertAction&) {
                if (auto c = weak.lock()) c->saveImageToPictures(c->saveImage);
            };
            break;
        case LongPressSheet::Kind::ReadCode:
            handler = [weak, qr](ui::AlertAction&) {
                if (auto c = weak.lock()) c->qrCodeAction(qr);
            };
            break;
        case LongPressSheet::Kind::CopyImageAddress:
            handler = [img = element.imageURL](ui::AlertAction&) {
                ui::Pasteboard::generalPasteboard().setString(img);
            };
            break;
        case LongPressSheet::Kind::OpenInBrowser:
            handler = [weak, href = element.linkURL](ui::AlertAction&) {
                // The lock only checks that the container still exists; the link itself is opened
                // without it.
                if (weak.lock()) BrowserType::openWithUrl(href);
            };
            break;
        case LongPressSheet::Kind::CopyAddress:
            handler = [href = element.linkURL](ui::AlertAction&) {
                ui::Pasteboard::generalPasteboard().setString(href);
            };
            break;
        case LongPressSheet::Kind::Cancel:
            break;
        }
        const auto style = item.kind == LongPressSheet::Kind::Cancel ? ui::AlertActionStyle::Cancel
                                                                     : ui::AlertActionStyle::Default;
        sheet->addAction(ui::AlertAction::create(item.title, style, std::move(handler)));
    }
    sheet->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    if (auto owner = viewController())
        owner->presentViewController(sheet, ui::Animated::Yes);
    else
        log::info("web", "a long-press menu has no screen to show on");
}

void PWKWebView::qrCodeAction(const std::string& text) {
    m_bridgeFields.controlQRCodeResult = settingText("qrCallbackType");
    auto current = myWebView();
    if (m_bridgeFields.controlQRCodeResult == "0")
        return JSSDKManager::callBackWebView(current, "qrResult", text);
    // A read address opens in the page only when it is a web address; anything else is shown.
    if (text.rfind("http", 0) == 0 && fnd::isHttpUrl(text))
        return current->loadRequest(webview::URLRequest(text));
    auto alert = ui::AlertController::create("", text);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    presentFromDelegate(alert);
}

// Returns the path of the written file, or nothing when there is no picture or the write fails.
std::optional<std::string> PWKWebView::saveImageToPictures(const std::shared_ptr<ui::Image>& image) {
    if (!image) return std::nullopt;
    // A name of our own, never one from the page.
    const auto now = static_cast<std::time_t>(fnd::Scheduler::main().wallTime());
    // The stamp takes 15 characters and a terminator, for example "20240131-235959".
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string folder = fnd::Paths::pictures();
    std::string path;
    // The stamp counts whole seconds, so a second picture within the same second needs a suffix:
    // after portico-20240131-235959.png comes portico-20240131-235959-1.png. The first free name
    // ends the search.
    for (int n = 0; n < 1000; ++n) {
        path = folder + "/portico-" + stamp + (n ? "-" + std::to_string(n) : "") + ".png";
        if (!fnd::fileExists(path)) break;
    }
    if (!image->writePNG(path)) {
        log::warn("web", "the picture could not be saved");
        return std::nullopt;
    }
    return path;
}

// --- Rotation and going home ---

void PWKWebView::statusBarOrientationChange() {
    // Landscape hides the status bar and portrait brings it back. Other orientations change
    // neither bar nor insets and only ask for a new layout.
    const ui::InterfaceOrientation o = ui::Application::sharedApplication().statusBarOrientation();
    // The last entry is the window on top; with no windows the bar is still handled and only the
    // insets are skipped.
    auto current = m_webArray.empty() ? nullptr : m_webArray.back().webView;
    if (ui::isLandscape(o)) {
        ui::Application::sharedApplication().setStatusBarHidden(true);
        if (isNotchScreen() && current) {
            ui::Constraints pins = ui::Constraints::fill({0, kNotchInset, 0, kNotchInset});
            current->setConstraints(pins);
        }
    } else if (o == ui::InterfaceOrientation::Portrait) {
        auto root = RootContainer::shared();
        // The bar stays hidden when the root container wants it so. Without a root container it is
        // shown.
        if (!(root && root->statusBarHiddenNow()))
            ui::Application::sharedApplication().setStatusBarHidden(false);
        // Takes back the notch insets set in landscape; otherwise the page would keep its side
        // margins in portrait.
        if (isNotchScreen() && current) current->setConstraints(ui::Constraints::fill());
    }
    setNeedsLayout();
}

// Jumps in one step to the oldest entry: with A and B behind the current page C, it goes to A.
void PWKWebView::webViewGoBackHome() {
    auto current = myWebView();
    if (!current->canGoBack()) return;
    const auto list = current->backForwardList();
    // front() on an empty list is undefined, so the list is checked even after canGoBack.
    if (!list.backList.empty()) current->goToBackForwardListItem(list.backList.front());
}

} // namespace portico
