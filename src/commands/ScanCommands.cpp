// Scan commands: the camera scanner, a picture chosen by the user and a picture at an address; each
// keeps the page's scan-result mode first (services/ContainerScan says what the mode does).
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "services/ContainerScan.h"

namespace portico::commands {

namespace {

// The container the message came from, with the page's mode kept.
BridgeContainer& scanningContainer(BridgeCall& call) {
    call.fields().controlQRCodeResult = textOf(call.body(), "controlQRCodeResult");
    return call.container();
}

void qrcoder(BridgeCall& call) {
    ContainerScan::jsScanQRCodeWithCallback(scanningContainer(call), call.callbackMethod());
}

void QRCodeAlbum(BridgeCall& call) {
    ContainerScan::jsQrcodeFormImg(scanningContainer(call), call.callbackMethod());
}

void QRCodeImgUrl(BridgeCall& call) {
    ContainerScan::qrcodeFromIMGUrl(scanningContainer(call), textOf(call.body(), "url"),
                                    call.callbackMethod());
}

} // namespace

fnd::Status plugScan(BridgeCommandTable& table) {
    return plugRows(table,
                    {{"qrcoder", qrcoder}, {"QRCodeAlbum", QRCodeAlbum}, {"QRCodeImgUrl", QRCodeImgUrl}});
}

} // namespace portico::commands
