/*
 * Passes microphone buffers to a delegate, keeping the requested state (m_running) apart from the
 * state of the input (m_isRunning). Starting goes through the main queue and checks the wish again
 * there, while stopping acts directly. Buffers take the other path, from the input's thread
 * through deliver, so what both threads touch is atomic or guarded by the mutex.
 */
#include "services/GSAudioCapture.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <algorithm>

namespace portico {

namespace {
constexpr const char* kLogArea = "microphone";
}

std::shared_ptr<GSAudioCapture>
GSAudioCapture::initWithAudioConfiguration(const GSLiveAudioConfiguration& c) {
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<GSAudioCapture>(new GSAudioCapture(c));
}

GSAudioCapture::GSAudioCapture(const GSLiveAudioConfiguration& configuration)
    : m_configuration(configuration) {
    m_input = device::AudioInput::create(static_cast<int>(configuration.audioSampleRate()),
                                         static_cast<int>(configuration.numberOfChannels()));
    if (!m_input) {
        log::info(kLogArea, "no microphone");
        // Posted from the main queue later, so the creating call can return before observers hear
        // of it.
        fnd::Scheduler::main().async([] { fnd::NotificationCenter::defaultCenter().post(kComponentFailed); });
    }
}

GSAudioCapture::~GSAudioCapture() {
    m_isRunning = false;
    if (m_input) m_input->stop();
}

void GSAudioCapture::setDelegate(std::weak_ptr<GSAudioCaptureDelegate> delegate) {
    // deliver reads the delegate on the streaming thread, hence the lock.
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void GSAudioCapture::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    if (running) {
        // Starts a moment later; a stop asked meanwhile wins.
        fnd::Scheduler::main().async([weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && self->m_running) self->startInput();
        });
    } else {
        stopInput();
    }
}

void GSAudioCapture::startInput() {
    // Set before the input starts, because handleInterruption ignores reports while this is false.
    m_isRunning = true;
    log::info(kLogArea, "MicrophoneSource: startRunning");
    if (!m_input) return;
    std::weak_ptr<GSAudioCapture> weak = weak_from_this();
    // The input lives inside the capture and stops before it goes, so the raw pointer is safe.
    const bool started = m_input->start([this](std::string_view pcm) { deliver(pcm); },
                                        [weak](const std::string& reason) {
                                            if (auto self = weak.lock()) self->handleInterruption(reason);
                                        });
    if (!started) log::info(kLogArea, "the microphone did not start");
}

void GSAudioCapture::stopInput() {
    m_isRunning = false;
    log::info(kLogArea, "MicrophoneSource: stopRunning");
    if (m_input) m_input->stop();
}

void GSAudioCapture::handleInterruption(const std::string& reason) {
    log::info(kLogArea, "handleInterruption: interruption reason " + reason);
    // A report that comes after stopInput finds the flag cleared and is dropped.
    if (!m_isRunning || !m_input) return;
    log::info(kLogArea, "MicrophoneSource: stopRunning");
    m_input->stop();
}

void GSAudioCapture::deliver(std::string_view pcm) {
    std::string data(pcm);
    // Muting zeroes the copy and keeps its length, so the delegate still gets buffers of the usual
    // size and pace.
    if (m_muted) std::fill(data.begin(), data.end(), '\0');
    std::shared_ptr<GSAudioCaptureDelegate> delegate;
    {
        // The lock covers only taking a strong reference. The call is made outside it, so
        // captureOutput may itself call setDelegate without deadlock, and a delegate just replaced
        // may still receive the buffer in hand.
        std::lock_guard lock(m_delegateMutex);
        delegate = m_delegate.lock();
    }
    if (delegate) delegate->captureOutput(*this, std::move(data));
}

} // namespace portico
