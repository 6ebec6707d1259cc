#include "bridge/StandardHandlers.h"

#include "bridge/BridgeCommandTable.h"

namespace portico {

void plugStandardHandlers(BridgeCommandTable& table) {
    (void)table;
}

} // namespace portico
