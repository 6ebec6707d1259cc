/*
 * Runs one camera or file source at a time and passes its frames to the delegate as pictures.
 * Sessions are started and stopped on the main queue, while frames arrive on the strand, so the
 * frame callback works from captured values, the atomic runningStatus and weak pointers. A begun
 * session and an active runningStatus are both needed before pictures flow.
 */
#include "services/face/VideoCaptureDevice.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

namespace portico {

VideoCaptureDevice::VideoCaptureDevice() = default;

VideoCaptureDevice::~VideoCaptureDevice() {
    if (m_source) m_source->stop();
}

ui::ImagePtr VideoCaptureDevice::imageFromSamplePlanerPixelBuffer(const device::CameraFrame& frame,
                                                                  bool mirrored) {
    return mirrored ? frame.mirrored().image() : frame.image();
}

void VideoCaptureDevice::startSession() {
    if (m_isSessionBegin || (m_source && m_source->isRunning())) return;
    m_isSessionBegin = true;
    // The file is read at this point only, so useFile during a session shows from the next start
    // on.
    m_source = m_file.empty() ? device::CameraSource::create() : device::CameraSource::createForFile(m_file);
    std::weak_ptr<VideoCaptureDevice> weak = weak_from_this();
    // Copied for the callback because m_position belongs to the main queue; this is why
    // setPosition has to restart a begun session.
    const bool mirrored = m_position == CameraPosition::Front;
    m_source->start(
        [weak, mirrored](const device::CameraFramePtr& frame) {
            auto self = weak.lock();
            std::shared_ptr<CaptureDataOutputProtocol> target;
            // Checked before the conversion, so a paused camera spends no work on pictures.
            if (self && frame && self->runningStatus.load()) {
                if (const auto image = imageFromSamplePlanerPixelBuffer(*frame, mirrored)) {
                    target = self->delegate.lock();
                    if (target) target->captureOutputSampleBuffer(image);
                }
            }
            // The screen or the camera may have been let go meanwhile: the last hold of either ends on
            // the main queue, where they live.
            if (self || target)
                fnd::Scheduler::main().async([self = std::move(self), target = std::move(target)] {});
        },
        [weak](device::CameraError error) {
            auto self = weak.lock();
            if (!self) return;
            log::info("face", "the camera could not be opened");
            if (auto target = self->delegate.lock()) target->captureError(error);
        });
}

void VideoCaptureDevice::stopSession() {
    if (!m_isSessionBegin) return;
    m_isSessionBegin = false;
    if (m_source) m_source->stop();
    // The next start creates a new source, which is how a changed file comes into use.
    m_source.reset();
}

// Starts a session even when none had begun; setPosition therefore asks first.
void VideoCaptureDevice::resetSession() {
    stopSession();
    startSession();
}

void VideoCaptureDevice::setPosition(CameraPosition position) {
    if (position == m_position) return;
    m_position = position;
    if (m_isSessionBegin) resetSession();
}

void VideoCaptureDevice::switchCamera() {
    setPosition(m_position == CameraPosition::Front ? CameraPosition::Back : CameraPosition::Front);
}

} // namespace portico
