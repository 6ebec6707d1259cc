// What the SDK stand-ins were asked to do, in order, so tests can check the start-up's calls.
// Entries name the SDK and the call ("JPUSHService.setupWithOption"); identifiers are kept only as
// "set"/"unset", never their values.
//
// Threads: any thread (locked).
#pragma once

#include <string>
#include <vector>

namespace portico::sdk {

void recordCall(std::string entry);
std::vector<std::string> recordedCalls();

namespace testing {
void resetCalls();
} // namespace testing

} // namespace portico::sdk
