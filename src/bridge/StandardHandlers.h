// The handlers that come with the bridge itself, plugged into the command table when it is made.
//
// Threads: main queue only.
#pragma once

namespace portico {

class BridgeCommandTable;

void plugStandardHandlers(BridgeCommandTable& table);

} // namespace portico
