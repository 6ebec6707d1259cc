// Scan commands: the camera scanner, a picture chosen by the user and a picture at an address; each
// keeps the page's scan-result mode first (services/ContainerScan says what the mode does).
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "services/ContainerScan.h"
#include "web/PWKWebView.h"

namespace portico::commands {

namespace {

// The web page container the message came from, with the page's mode kept.
PWKWebView* scanningContainer(BridgeCall& call) {
    auto* container = dynamic_cast<PWKWebView*>(&call.container());
    if (container) container->controlQRCodeResult = textOf(call.body(), "controlQRCodeResult");
    return container;
}

void qrcoder(BridgeCall& call) {
    if (auto* container = scanningContainer(call))
        ContainerScan::jsScanQRCodeWithCallback(*container, call.callbackMethod());
}

void QRCodeAlbum(BridgeCall& call) {
    if (auto* container = scanningContainer(call))
        ContainerScan::jsQrcodeFormImg(*container, call.callbackMethod());
}

void QRCodeImgUrl(BridgeCall& call) {
    if (auto* container = scanningContainer(call))
        ContainerScan::qrcodeFromIMGUrl(*container, textOf(call.body(), "url"), call.callbackMethod());
}

} // namespace

fnd::Status plugScan(BridgeCommandTable& table) {
    return plugRows(table,
                    {{"qrcoder", qrcoder}, {"QRCodeAlbum", QRCodeAlbum}, {"QRCodeImgUrl", QRCodeImgUrl}});
}

} // namespace portico::commands
