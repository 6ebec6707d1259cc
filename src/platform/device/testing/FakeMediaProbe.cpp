/*
 * Answers media probes at once on the calling thread, by comparing the end of the address's path
 * with the given extensions, and keeps a locked list of the addresses asked.
 */
#include "platform/device/testing/FakeMediaProbe.h"

#include <mutex>
#include <utility>

namespace portico::device::testing {

struct FakeMediaProbe::State {
    std::mutex mutex;
    std::vector<std::string> extensions;
    std::vector<std::string> asked;
};

FakeMediaProbe::FakeMediaProbe(std::vector<std::string> videoExtensions)
    : m_state(std::make_shared<State>()) {
    m_state->extensions = std::move(videoExtensions);
    m_previous =
        MediaProbe::setBackend([state = m_state](const std::string& uri, double, MediaProbe::Done done) {
            bool video = false;
            {
                std::lock_guard lock(state->mutex);
                state->asked.push_back(uri);
                // Query and fragment are cut off, so "clip.mp4?t=5" is tested as "clip.mp4"; with
                // neither, npos keeps the whole address. The match is case-sensitive.
                const std::string path = uri.substr(0, uri.find_first_of("?#"));
                for (const auto& e : state->extensions)
                    video = video || (path.size() >= e.size() &&
                                      path.compare(path.size() - e.size(), e.size(), e) == 0);
            }
            // The lock is released first, so the callback can call asked() or start another probe
            // without locking the mutex twice.
            done(video);
        });
}

FakeMediaProbe::~FakeMediaProbe() {
    MediaProbe::setBackend(std::move(m_previous));
}

std::vector<std::string> FakeMediaProbe::asked() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
}

} // namespace portico::device::testing
