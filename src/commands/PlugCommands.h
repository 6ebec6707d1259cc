// The command handlers of the script bridge, by family, each family in its own file plugging its own
// rows. plugCommands() is the one entry point: the start-up calls it once on the shared command
// table, and any failure (a name the table does not hold, a row plugged twice) stops the start-up.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Result.h"

namespace portico {

class BridgeCommandTable;

// Plugs every family's handlers; the first failure, naming its family and command.
fnd::Status plugCommands(BridgeCommandTable& table);

} // namespace portico
