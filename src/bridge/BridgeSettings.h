// The settings as the bridge reads them: one lookup through the settings store, at the moment of use.
//
// Threads: main queue.
#pragma once

#include "bridge/BridgeCommandTable.h"
#include "bridge/BridgeOriginPolicy.h"

namespace portico {

// A lookup that asks the settings store (GetPlist) for each key.
SettingsLookup bridgeSettings();

} // namespace portico
