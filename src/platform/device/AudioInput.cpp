/*
 * Holds the installed microphone backend and permission, each in a function-local static that is
 * made on first use. Both setters hand back what was installed before, so a caller can restore it
 * later.
 */
#include "platform/device/AudioInput.h"

#include "platform/foundation/Scheduler.h"

#include <utility>

namespace portico::device {

namespace {

AudioInput::Factory& factory() {
    static AudioInput::Factory installed;
    return installed;
}

// A desktop lets every program open the sound server's sources.
class DesktopMicrophonePermission : public MicrophonePermission {
public:
    MicrophoneAuthorization status() const override { return MicrophoneAuthorization::Authorized; }
    void request(std::function<void(bool)> done) override {
        // Posted rather than called directly, so `done` runs only after request() has returned.
        fnd::Scheduler::main().async([done = std::move(done)] { done(true); });
    }
};

std::unique_ptr<MicrophonePermission>& permission() {
    static std::unique_ptr<MicrophonePermission> installed;
    return installed;
}

} // namespace

std::unique_ptr<AudioInput> AudioInput::create(int sampleRate, int channels) {
    if (auto& f = factory()) return f(sampleRate, channels);
    return nullptr;
}

AudioInput::Factory AudioInput::setFactory(Factory f) {
    return std::exchange(factory(), std::move(f));
}

MicrophonePermission& MicrophonePermission::shared() {
    auto& p = permission();
    // The desktop answer is made when nothing is installed, also after install(nullptr). The
    // reference given out lasts only as long as that object, whose ownership install() passes to
    // its caller.
    if (!p) p = std::make_unique<DesktopMicrophonePermission>();
    return *p;
}

std::unique_ptr<MicrophonePermission> MicrophonePermission::install(std::unique_ptr<MicrophonePermission> p) {
    return std::exchange(permission(), std::move(p));
}

} // namespace portico::device
