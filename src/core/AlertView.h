// The phone's stand-alone alert view: a title, a message and one button that only closes it, shown
// over whatever screen is on top of the key window. Main queue only.
#pragma once

#include <string>

namespace portico {

// False (and a log line) when there is no screen to show it on.
bool showAlertView(const std::string& title, const std::string& message, const std::string& button = "确定");

} // namespace portico
