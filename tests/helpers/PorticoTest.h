// The one reset of all shared state, and the base fixture of the unit tests.
//
// Every test starts and ends with every shared instance fresh, so no test sees another's state or the
// user's real home. A fixture derives from PorticoTest and adds only what its tests need (a virtual
// main queue, a memory keychain, settings, a bundle); a fixture that overrides SetUp or TearDown
// calls PorticoTest's first (SetUp) or last (TearDown).
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace portico::testing {

// Resets, from the top of the system down to the platform: the app delegate, the root container,
// the launch flow, the link router, the cookie sync, the user, the site style sheet, the command
// table, the screens' services and the settings store; the SDK stand-ins' records and the face service; the
// cookie jar; what the test program resets of its web engine (setEngineReset); the application, screen,
// device and alerts (ui::testing::reset); and the bundle, user defaults, notification center, keychain and a
// fresh empty app home (fnd::testing::reset). Call from the test's thread while nothing else runs.
void resetAll();

// The unit tests reset the fake engine with its default pool and data store
// (webview::testing::reset); the WebKitGTK suite keeps its engine, pool and data store for the whole
// run, since WebKit does not survive its web context going away under pages that are still closing.
void setEngineReset(std::function<void()> reset);

class PorticoTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
};

} // namespace portico::testing
