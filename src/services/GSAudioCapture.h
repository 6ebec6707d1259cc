// Recording from the microphone: every buffer of 16-bit PCM the microphone hands over goes to the
// delegate as it arrives (zeros while muted), in the configuration's rate and channel count.
//
// `running` is the caller's wish; the input starts a moment later on the main queue and stops at
// once (when setRunning(false) returns, no buffer is being or will be delivered). A capture stops
// when it is destroyed, so a delegate that owns its capture never hears from it after it has gone.
// Without a microphone "GSAudioComponentFailedToCreateNotification" is posted and starting does
// nothing. An input that fails while recording is an interruption: it stops, `running` and
// `isRunning` stay as they were.
//
// Threads: main queue, except that the delegate is called on the microphone's streaming thread.
#pragma once

#include "platform/device/AudioInput.h"
#include "services/GSLiveAudioConfiguration.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace portico {

class GSAudioCapture;

class GSAudioCaptureDelegate {
public:
    virtual ~GSAudioCaptureDelegate() = default;
    // On the streaming thread; the data is the delegate's copy of one buffer.
    virtual void captureOutput(GSAudioCapture& capture, std::string audioData) = 0;
};

class GSAudioCapture : public std::enable_shared_from_this<GSAudioCapture> {
public:
    static constexpr const char* kComponentFailed = "GSAudioComponentFailedToCreateNotification";

    static std::shared_ptr<GSAudioCapture>
    initWithAudioConfiguration(const GSLiveAudioConfiguration& configuration);
    ~GSAudioCapture();
    GSAudioCapture(const GSAudioCapture&) = delete;
    GSAudioCapture& operator=(const GSAudioCapture&) = delete;

    void setRunning(bool running);
    bool running() const { return m_running; }
    bool isRunning() const { return m_isRunning; }
    void setMuted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }
    void setDelegate(std::weak_ptr<GSAudioCaptureDelegate> delegate);
    const GSLiveAudioConfiguration& configuration() const { return m_configuration; }

    // The input stopped by itself (the device went away): the interruption began.
    void handleInterruption(const std::string& reason);

private:
    explicit GSAudioCapture(const GSLiveAudioConfiguration& configuration);
    void startInput();
    void stopInput();
    void deliver(std::string_view pcm);

    GSLiveAudioConfiguration m_configuration;
    std::unique_ptr<device::AudioInput> m_input;
    bool m_running = false;
    std::atomic<bool> m_isRunning = false;
    std::atomic<bool> m_muted = false;
    std::mutex m_delegateMutex;
    std::weak_ptr<GSAudioCaptureDelegate> m_delegate;
};

} // namespace portico
