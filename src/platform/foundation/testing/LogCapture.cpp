/*
 * Registers a sink that copies each log line into a list, which the other methods read or empty
 * under the same mutex.
 */
#include "platform/foundation/testing/LogCapture.h"

namespace portico::fnd::testing {

LogCapture::LogCapture() {
    log::setSinkForTesting([this](std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    // The sink captured this, so it is replaced before the mutex and the list are destroyed.
    log::setSinkForTesting(nullptr);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (const auto& line : m_lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

} // namespace portico::fnd::testing
