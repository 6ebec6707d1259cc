// Resets every shared instance of the foundation (main bundle, app home, user defaults, default
// notification center, shared keychain) so that tests never see each other's state. Call from the
// test's thread while no other thread uses them.
#pragma once

namespace portico::fnd::testing {

void reset();

} // namespace portico::fnd::testing
