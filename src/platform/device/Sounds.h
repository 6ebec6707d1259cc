// Short feedback sounds and vibration: the desktop's sound theme through libcanberra, and the
// haptic feedback of feedbackd where that service runs (phones running a Linux desktop). A desktop
// without them plays nothing; failures are only logged.
//
// Threads: main queue only.
#pragma once

#include <memory>

namespace portico::device {

class Sounds {
public:
    virtual ~Sounds() = default;

    static Sounds& shared();
    static std::unique_ptr<Sounds> install(std::unique_ptr<Sounds> sounds);

    // The theme's "message-new-instant" sound.
    virtual void playMessageSound() = 0;
    // A short vibration, without sound.
    virtual void vibrate() = 0;
};

std::unique_ptr<Sounds> makeDesktopSounds();

} // namespace portico::device
