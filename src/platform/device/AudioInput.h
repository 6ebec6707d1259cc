// The microphone: 16-bit signed little-endian PCM, interleaved, at the asked rate and channel count,
// delivered a buffer at a time as the sound server hands it over. A backend (GStreamer, in gtk/) is
// installed with setFactory; without one there is no microphone and create() gives nothing.
//
// The microphone permission: a desktop asks none, so it is authorised unless a test installs other
// answers (MicrophonePermission::install).
//
// Threads: create, start and stop on the main queue. Chunks arrive on the backend's streaming
// thread; an interruption (the device went away, the server stopped it) on the main queue. stop()
// waits for the streaming thread: when it returns no chunk is being or will be delivered.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace portico::device {

class AudioInput {
public:
    using ChunkHandler = std::function<void(std::string_view pcm)>;
    using InterruptionHandler = std::function<void(const std::string& reason)>;
    using Factory = std::function<std::unique_ptr<AudioInput>(int sampleRate, int channels)>;

    // An input of the installed backend, or nullptr when there is none (or it cannot be made).
    static std::unique_ptr<AudioInput> create(int sampleRate, int channels);
    static Factory setFactory(Factory factory);

    virtual ~AudioInput() = default;
    // Starts delivering; false when it cannot start. Starting a running input does nothing.
    virtual bool start(ChunkHandler onChunk, InterruptionHandler onInterruption) = 0;
    virtual void stop() = 0;
};

enum class MicrophoneAuthorization { NotDetermined, Restricted, Denied, Authorized };

class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;
    static MicrophonePermission& shared();
    static std::unique_ptr<MicrophonePermission> install(std::unique_ptr<MicrophonePermission> permission);

    virtual MicrophoneAuthorization status() const = 0;
    // Asks the user; `done` gets whether it was granted, on the main queue.
    virtual void request(std::function<void(bool granted)> done) = 0;
};

} // namespace portico::device
