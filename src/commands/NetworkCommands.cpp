// Network commands: the connection type on demand, and its changes while a page watches them.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

namespace portico::commands {

namespace {

// Repeated calls observe once; every change answers the function of the last call.
void monitorNetWork(BridgeCall& call) {
    call.container().bridgeFields().msgData = call.body();
    call.container().observeNetworkChanges(true);
}

} // namespace

fnd::Status plugNetwork(BridgeCommandTable& table) {
    return plugRows(
        table,
        {
            {"getNetworkType", [](BridgeCall& c) { c.answer(c.container().resultExistenceNetwork()); }},
            {"getNetType", [](BridgeCall& c) { c.container().getNetWorkStateCallBack(c.callbackMethod()); }},
            {"monitorNetWork", monitorNetWork},
            {"CloseMonitorNetWork", [](BridgeCall& c) { c.container().observeNetworkChanges(false); }},
        });
}

} // namespace portico::commands
