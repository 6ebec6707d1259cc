/*
 * Formats each entry as one line, such as "portico[keychain] error: text", and sends it to stderr
 * or to the sink a test has installed. The four level functions all end in write(), where one
 * mutex keeps lines from different threads apart and guards the sink.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

namespace portico::log {

namespace {

struct Output {
    std::mutex mutex;
    std::function<void(std::string_view)> sink; // tests only
};

Output& output() {
    static Output state;
    return state;
}

bool debugEnabled() {
    // Read once, on first use; the variable only has to be set, its value does not matter.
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
    auto& out = output();
    std::lock_guard lock(out.mutex);
    if (out.sink) {
        // Runs with the mutex held and gets the line without its line break. A sink must not log,
        // or it would wait for itself.
        out.sink(line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

// An empty function sends output back to stderr.
void setSinkForTesting(std::function<void(std::string_view line)> sink) {
    auto& out = output();
    std::lock_guard lock(out.mutex);
    out.sink = std::move(sink);
}

void debug(std::string_view area, std::string_view message) {
    // An installed sink receives debug lines even without the environment variable. The lock is
    // released before write(), which takes the same mutex again.
    bool captured;
    {
        auto& out = output();
        std::lock_guard lock(out.mutex);
        captured = static_cast<bool>(out.sink);
    }
    if (captured || debugEnabled()) write(area, "debug", message);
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
