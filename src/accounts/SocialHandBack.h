// The social clients' steps of the application's incoming-URL chain, in order: each client's SDK
// takes only a hand-back of a request it has outstanding; anything else goes on to the next step.
//
// Threads: main queue only.
#pragma once

#include <string>

namespace portico {

// True when one of the clients took the address.
bool handleSocialOpenURL(const std::string& url);

} // namespace portico
