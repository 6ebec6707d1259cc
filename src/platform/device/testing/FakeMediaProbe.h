// A media probe for tests, installed as the MediaProbe backend while it lives: addresses whose path
// ends in one of the video extensions it is given hold video (".mp4" and ".webm" by default); every
// other address does not. It records what it was asked. Any thread.
#pragma once

#include "platform/device/MediaProbe.h"

#include <memory>
#include <string>
#include <vector>

namespace portico::device::testing {

class FakeMediaProbe {
public:
    explicit FakeMediaProbe(std::vector<std::string> videoExtensions = {".mp4", ".webm"});
    ~FakeMediaProbe();
    FakeMediaProbe(const FakeMediaProbe&) = delete;
    FakeMediaProbe& operator=(const FakeMediaProbe&) = delete;

    std::vector<std::string> asked() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    MediaProbe::Backend m_previous;
};

} // namespace portico::device::testing
