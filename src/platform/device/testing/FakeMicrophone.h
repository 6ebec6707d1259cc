// A microphone for tests, installed as the AudioInput backend and the microphone permission while it
// lives. The test hands chunks to the running input (on its own thread, standing in for the
// streaming thread), interrupts it, and sets the permission and what a request answers; it counts
// the inputs made, starts and stops. Main queue only, apart from deliver().
#pragma once

#include "platform/device/AudioInput.h"

#include <memory>
#include <string_view>

namespace portico::device::testing {

class FakeMicrophone {
public:
    FakeMicrophone();
    ~FakeMicrophone();
    FakeMicrophone(const FakeMicrophone&) = delete;
    FakeMicrophone& operator=(const FakeMicrophone&) = delete;

    // Hands a chunk to every running input; false when none runs.
    bool deliver(std::string_view pcm);
    void interrupt(const std::string& reason);

    void setAvailable(bool available); // false: no input can be made
    void setAuthorization(MicrophoneAuthorization status);
    void setGrant(bool grant); // what a permission request answers
    int made() const;
    int starts() const;
    int stops() const;
    int running() const;
    int requests() const;
    int lastSampleRate() const;
    int lastChannels() const;

private:
    class Input;
    class Permission;
    struct State;
    std::shared_ptr<State> m_state;
    AudioInput::Factory m_previousFactory;
    std::unique_ptr<MicrophonePermission> m_previousPermission;
};

} // namespace portico::device::testing
