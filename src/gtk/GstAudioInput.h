// The desktop's microphone for device::AudioInput, on GStreamer: the sound server's default source
// (autoaudiosrc: PulseAudio or PipeWire) converted to S16LE at the asked rate and channel count in an
// appsink. For tests and demonstrations the source can be a test tone or a WAV file instead.
//
// Main thread only; chunks leave on the streaming thread.
#pragma once

#include <string>

namespace portico::gtk {

struct AudioSourceChoice {
    enum class Kind { Microphone, TestTone, WavFile } kind = Kind::Microphone;
    std::string wavFile; // WavFile only
};

// Installs the microphone backend; GStreamer starts with the first input made.
void installGStreamerAudioInput(AudioSourceChoice choice = {});

} // namespace portico::gtk
