// The headless world every micro benchmark runs in: the demo bundle of the build, a fresh app home,
// the fake web engine, the bridge's handlers, and a virtual main queue that a benchmark drains
// itself. Main thread only.
#pragma once

#include "platform/foundation/testing/VirtualScheduler.h"

namespace portico::bench {

// Set up once by main() before the benchmarks run.
void setUpEnvironment();
fnd::testing::VirtualScheduler& scheduler();

} // namespace portico::bench
