#include "services/ContainerScan.h"

#include "core/ImageLoader.h"
#include "core/helpers/StringHelpers.h"
#include "platform/device/FilePicker.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressHUD.h"
#include "services/BarCodeViewController.h"
#include "services/QRCodeReading.h"
#include "settings/SettingsReaders.h"
#include "web/BarCodeScanner.h"
#include "web/PWKWebView.h"
#include "web/ScreenServices.h"

#include <utility>

namespace portico {
namespace {

// The screens show what the container asks over its screen (its delegate), else over its owner.
void presentOver(PWKWebView& container, const ui::ViewControllerPtr& screen) {
    screen->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    auto over = std::dynamic_pointer_cast<ui::ViewController>(container.delegate());
    if (!over) over = container.viewController();
    if (!over) return log::info("scanner", "the container has no screen to show on");
    over->presentViewController(screen, ui::Animated::Yes);
}

std::weak_ptr<PWKWebView> weakOf(PWKWebView& container) {
    return std::static_pointer_cast<PWKWebView>(container.shared_from_this());
}

// What a read text does when it is not answered: a web address loads in the current window; anything
// else (also a text that only begins with "http") is shown.
void openOrShow(PWKWebView& container, const std::string& text, const std::string& button) {
    if (text.rfind("http", 0) == 0 && fnd::isHttpUrl(text))
        return container.myWebView()->loadRequest(webview::URLRequest(text));
    auto alert = ui::AlertController::create("", text);
    alert->addAction(ui::AlertAction::create(button, ui::AlertActionStyle::Default));
    presentOver(container, alert);
}

// The album and address scans' rule: the mode is taken as it stands.
void albumRule(PWKWebView& container, const std::string& text, const std::string& callback) {
    if (container.bridgeFields().controlQRCodeResult == "0") return container.answerPage(callback, text);
    openOrShow(container, text, "确定");
}

// The container's ear for the camera scanner; the scanner keeps it while it lives.
class ScanReceiver : public QRCodeDelegate {
public:
    explicit ScanReceiver(std::weak_ptr<PWKWebView> container) : m_container(std::move(container)) {}
    void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName) override {
        if (auto container = m_container.lock())
            ContainerScan::QRCodeScanFinishiResult(*container, result, callbackName);
    }

private:
    std::weak_ptr<PWKWebView> m_container;
};

} // namespace

void ContainerScan::getQRCallbackType(PWKWebView& container) {
    container.bridgeFields().controlQRCodeResult = settingText("qrCallbackType");
}

void ContainerScan::jsScanQRCodeWithCallback(BridgeContainer& bridge, const std::string& callback) {
    auto* web = dynamic_cast<PWKWebView*>(&bridge);
    if (!web) return; // only a web page container shares, signs in and scans
    PWKWebView& container = *web;
    if (!settingOn("is_qcode")) {
        auto alert = ui::AlertController::create("提示", "没有开启扫码功能");
        alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
        return presentOver(container, alert);
    }
    if (!container.checkAuthStatus()) return;
    auto scanner = BarCodeViewController::create();
    auto receiver = std::make_shared<ScanReceiver>(weakOf(container));
    scanner->delegate = receiver;
    scanner->keptDelegate = receiver;
    scanner->callBackName = callback;
    presentOver(container, scanner);
}

void ContainerScan::QRCodeScanFinishiResult(PWKWebView& container, const std::string& text,
                                            const std::string& callback) {
    const std::string function = callback.empty() ? kDefaultCallback : callback;
    if (container.bridgeFields().controlQRCodeResult.empty())
        container.bridgeFields().controlQRCodeResult.assign(1, '1');
    if (container.bridgeFields().controlQRCodeResult == "0") return container.answerPage(function, text);
    openOrShow(container, text, settingTextOr("qrcode_sure_ios", "确定"));
}

void ContainerScan::jsQrcodeFormImg(BridgeContainer& bridge, const std::string& callback) {
    auto* web = dynamic_cast<PWKWebView*>(&bridge);
    if (!web) return; // only a web page container shares, signs in and scans
    PWKWebView& container = *web;
    auto weak = weakOf(container);
    device::FilePicker::pick({"", {"image/*"}}, [weak, callback](std::optional<std::string> path) {
        if (!path || !weak.lock()) return;
        QRCodeWithImageFile(*path, [weak, callback](const std::string& text) {
            if (auto container = weak.lock()) albumRule(*container, text, callback);
        });
    });
}

void ContainerScan::qrcodeFromIMGUrl(BridgeContainer& bridge, const std::string& url,
                                     const std::string& callback) {
    auto* web = dynamic_cast<PWKWebView*>(&bridge);
    if (!web) return; // only a web page container shares, signs in and scans
    PWKWebView& container = *web;
    auto hud = ui::ProgressHUD::showHUDAddedTo(container.shared_from_this(), ui::Animated::Yes);
    auto weak = weakOf(container);
    auto finish = [weak, hud, callback](const std::string& text) {
        if (hud) hud->removeFromSuperview();
        if (auto container = weak.lock()) albumRule(*container, text, callback);
    };
    // The loader fetches only http and https addresses; anything else ends as no picture.
    ImageLoader::loadData(url, [finish](std::optional<std::string> bytes) {
        if (!bytes) return finish("");
        QRCodeWithImageData(std::move(*bytes), finish);
    });
}

void ContainerScan::plugIntoScreens() {
    BarCodeScanner::setMaker([](std::weak_ptr<QRCodeDelegate> delegate, const std::string& callBackName) {
        auto scanner = BarCodeViewController::create();
        scanner->delegate = std::move(delegate);
        scanner->callBackName = callBackName;
        return scanner;
    });
    ScreenServices::shared().scanQRCode = [](PWKWebView& container, const std::string& callback) {
        getQRCallbackType(container);
        jsScanQRCodeWithCallback(container, callback);
    };
}

} // namespace portico
