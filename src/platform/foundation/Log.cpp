#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace portico::log {

namespace {

std::mutex& lineMutex() {
    static std::mutex mutex;
    return mutex;
}

bool debugEnabled() {
    static const bool enabled = std::getenv("PORTICO_DEBUG") != nullptr;
    return enabled;
}

void write(std::string_view area, const char* level, std::string_view message) {
    // One line per entry: line breaks inside a message cannot forge further entries.
    std::string line = "portico[";
    line.append(area);
    line += "] ";
    line += level;
    line += ": ";
    for (char c : message)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    std::lock_guard lock(lineMutex());
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void debug(std::string_view area, std::string_view message) {
    if (debugEnabled()) write(area, "debug", message);
}

void info(std::string_view area, std::string_view message) {
    write(area, "info", message);
}
void warn(std::string_view area, std::string_view message) {
    write(area, "warn", message);
}
void error(std::string_view area, std::string_view message) {
    write(area, "error", message);
}

} // namespace portico::log
