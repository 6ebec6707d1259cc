// The errors of failed loads as pages know them. The engine reports GLib errors (a domain name and a
// code); pages and the load-failure page know the phone platform's URL error codes. One table turns
// the first into the second: a network that cannot be reached or a name that does not resolve is
// -1009, a connection reset -1005, a time-out -1001, a refused connection -1004, a cancelled load
// -999, and the engine's policy errors keep their codes (102: the load was interrupted); any other
// error keeps the engine's own domain, code and text.
//
// Pure; any thread.
#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>

namespace portico::webview {

fnd::Error loadErrorFromEngine(std::string_view domain, long code, std::string message);

// A load that was stopped on purpose (cancelled, or interrupted by a policy decision): nothing to
// show the user.
bool isCancelledLoad(const fnd::Error& error);

} // namespace portico::webview
