// One small logging module. Debug lines are off unless PORTICO_DEBUG is set. Never pass a secret,
// token, cookie, receipt, settings value or full query string.
#pragma once

#include <functional>
#include <string_view>

namespace portico::log {

void debug(std::string_view area, std::string_view message);
void info(std::string_view area, std::string_view message);
void warn(std::string_view area, std::string_view message);
void error(std::string_view area, std::string_view message);

// Test hook (testing::LogCapture): sends every line (without its line break) to sink instead of
// stderr; an empty sink restores stderr.
void setSinkForTesting(std::function<void(std::string_view line)> sink);

} // namespace portico::log
