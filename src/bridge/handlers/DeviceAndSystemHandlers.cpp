// Device, system, clipboard and push commands.
#include "bridge/handlers/Families.h"

#include "core/UUID.h"
#include "web/JSSDKManager.h"
#include "web/PWKWebView.h"

namespace portico::handlers {

namespace {

// "getDeviceIdentifier": the device identifier kept in the keychain, created on first use.
void getDeviceIdentifier(PWKWebView& container, const fnd::Value& body) {
    auto callback = fnd::textOf(body, "callbackMethod");
    JSSDKManager::callBackWebView(container.myWebView(), callback.value_or(std::string()), UUID::getUUID());
}

} // namespace

fnd::Status plugDeviceAndSystem(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"getDeviceIdentifier", getDeviceIdentifier},
                           });
}

} // namespace portico::handlers
