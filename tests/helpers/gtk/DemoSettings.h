// The demo bundle's settings for a test that serves the demo site from its own loopback server:
// every address of the demo server (http://127.0.0.1:8787) moved to the test server's. Main thread.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace portico::testing {

// The value with every text that starts with the demo server's address moved to `base`.
fnd::Value onServer(const fnd::Value& value, const std::string& base);

} // namespace portico::testing
