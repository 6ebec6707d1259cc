// Collects the log lines written while it lives (every level, debug included) instead of sending
// them to stderr, so a test can check that something was logged, or that a secret was not. Install
// one at a time, from the test's thread; lines may come from any thread.
#pragma once

#include "platform/foundation/Log.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace portico::fnd::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Some line holds text.
    bool contains(std::string_view text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace portico::fnd::testing
