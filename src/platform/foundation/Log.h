// One small logging module. Debug lines are off unless PORTICO_DEBUG is set. Never pass a secret,
// token, cookie, receipt, settings value or full query string.
#pragma once

#include <string_view>

namespace portico::log {

void debug(std::string_view area, std::string_view message);
void info(std::string_view area, std::string_view message);
void warn(std::string_view area, std::string_view message);
void error(std::string_view area, std::string_view message);

} // namespace portico::log
