// Scanning for a web page container: the bridge's camera, album and address scans and the web page
// screen's scan, with the rules for what happens to the text read. Mode "0" (the container's
// controlQRCodeResult) answers the text to the page function; otherwise a web address (http or https)
// loads in the container's current window and any other text is shown in an alert.
//
// Threads: main queue only.
#pragma once

#include <memory>
#include <string>

namespace portico {

class BridgeContainer;
class PWKWebView;

class ContainerScan {
public:
    ContainerScan() = delete;

    static constexpr const char* kDefaultCallback = "qrcodeCallback";

    // The web page screen's mode: the setting "qrCallbackType" (none leaves the mode empty).
    static void getQRCallbackType(PWKWebView& container);
    // Opens the camera scanner for the page function: "is_qcode" must be on and the camera allowed.
    static void jsScanQRCodeWithCallback(BridgeContainer& bridge, const std::string& callback);
    // The camera scanner's text for the page function (empty: "qrcodeCallback").
    static void QRCodeScanFinishiResult(PWKWebView& container, const std::string& text,
                                        const std::string& callback);
    // Lets the user choose a picture and reads its QR code.
    static void jsQrcodeFormImg(BridgeContainer& bridge, const std::string& callback);
    // Downloads the picture at the address (http or https only) and reads its QR code.
    static void qrcodeFromIMGUrl(BridgeContainer& bridge, const std::string& url,
                                 const std::string& callback);

    // Plugs the scanner into the screens: the scanner maker of the side menu and native pages, and
    // the web page screen's scan.
    static void plugIntoScreens();
};

} // namespace portico
