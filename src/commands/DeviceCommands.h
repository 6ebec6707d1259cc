// What the device commands share beyond their rows.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Value.h"

namespace portico::commands {

// The facts "phoneInfo" answers, before they become text (facts that cannot be read left out).
fnd::Value phoneInfo();

} // namespace portico::commands
