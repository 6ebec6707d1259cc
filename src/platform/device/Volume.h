// The output volume, 0...1: the desktop's default sound output (the PulseAudio server, or
// PipeWire's, which speaks the same), its channels' average over the normal volume. Without a sound
// server a model value stands in (0.5 until set).
//
// Threads: main queue only; the volume arrives later on the main queue.
#pragma once

#include <functional>
#include <memory>

namespace portico::device {

class Volume {
public:
    virtual ~Volume() = default;

    // The installed volume (the sound server's unless a test installed a fake).
    static Volume& shared();
    static std::unique_ptr<Volume> install(std::unique_ptr<Volume> volume);

    virtual void getVolume(std::function<void(double)> done) = 0;
    // Clamped to 0...1 (not a number: 0).
    virtual void setVolume(double volume) = 0;

    static double clamp(double volume);
};

// The sound server's default output, through the GLib main loop; the model value when no server
// answers.
std::unique_ptr<Volume> makeSoundServerVolume();

} // namespace portico::device
