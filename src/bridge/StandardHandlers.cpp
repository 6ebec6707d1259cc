#include "bridge/StandardHandlers.h"

#include "app/UUID.h"
#include "bridge/BridgeCommandTable.h"
#include "web/JSSDKManager.h"
#include "web/PWKWebView.h"

namespace portico {

namespace {

// "getDeviceIdentifier": the device identifier kept in the keychain, created on first use.
void getDeviceIdentifier(PWKWebView& container, const fnd::Value& body) {
    auto callback = fnd::textOf(body, "callbackMethod");
    JSSDKManager::callBackWebView(container.myWebView(), callback.value_or(std::string()), UUID::getUUID());
}

} // namespace

void plugStandardHandlers(BridgeCommandTable& table) {
    (void)table.plug("getDeviceIdentifier", getDeviceIdentifier);
}

} // namespace portico
