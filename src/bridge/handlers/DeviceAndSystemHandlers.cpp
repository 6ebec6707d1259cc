// Device, system, clipboard and push commands.
#include "bridge/handlers/Families.h"

#include "core/UUID.h"

namespace portico::handlers {

namespace {

// "getDeviceIdentifier": the device identifier kept in the keychain, created on first use.
void getDeviceIdentifier(BridgeCall& call) {
    call.answer(UUID::getUUID());
}

} // namespace

fnd::Status plugDeviceAndSystem(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"getDeviceIdentifier", getDeviceIdentifier},
                           });
}

} // namespace portico::handlers
