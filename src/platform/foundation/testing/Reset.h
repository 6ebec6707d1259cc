// Resets every shared instance of the foundation (main bundle, user defaults, default notification
// center, shared keychain) and points the app home at a fresh empty folder under the system's
// temporary folder (removed at exit), so that tests never see each other's state or the user's real
// home. A test that needs its own home calls Paths::setHome() after this. Call from the test's
// thread while no other thread uses them.
#pragma once

namespace portico::fnd::testing {

void reset();

} // namespace portico::fnd::testing
