// The demo bundle's settings for a test that serves the demo site from its own loopback server:
// every address of the demo server (http://127.0.0.1:8787) moved to the test server's. Main thread.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace portico::testing {

// The value with every text that starts with the demo server's address moved to `base`.
fnd::Value onServer(const fnd::Value& value, const std::string& base);

// The settings with the demo's launch covers off (start page, privacy statement, advertisement,
// floating button), for tests of what lies under them; the launch tests turn each on themselves.
fnd::Value withoutLaunchCovers(fnd::Value settings);

// A copy of the assembled demo bundle in `folder` (which must not exist yet) whose settings are the
// demo's without its launch covers, enciphered with the bundle's own key: for tests that run the
// `portico` program and look at the page it shows first.
fnd::Status writeDemoBundleWithoutLaunchCovers(const std::string& folder);

} // namespace portico::testing
