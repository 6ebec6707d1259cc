// The face screens' camera: the first camera (a desktop has no front or back; the position is kept
// for the calls that name it), its frames mirrored as a front camera shows its user and handed on as
// pictures on the camera's one serial strand (the "video_buffer_handle_queue"), the newest only.
// A desktop camera is not turned to portrait: frames come as the camera gives them.
//
// Threads: startSession, stopSession and the position on the main queue; runningStatus from any
// thread; the delegate's captureOutputSampleBuffer on the strand, captureError on the main queue.
#pragma once

#include "platform/device/CameraSource.h"
#include "platform/ui/Image.h"

#include <atomic>
#include <memory>
#include <string>

namespace portico {

class CaptureDataOutputProtocol {
public:
    virtual ~CaptureDataOutputProtocol() = default;
    // One frame as a picture, on the camera strand.
    virtual void captureOutputSampleBuffer(const ui::ImagePtr& image) = 0;
    // The camera could not be opened (or failed), on the main queue.
    virtual void captureError(device::CameraError error) = 0;
};

enum class CameraPosition { Front, Back };

class VideoCaptureDevice : public std::enable_shared_from_this<VideoCaptureDevice> {
public:
    VideoCaptureDevice();
    ~VideoCaptureDevice();

    // Frames are passed on only while this is on.
    std::atomic<bool> runningStatus{false};
    std::weak_ptr<CaptureDataOutputProtocol> delegate;

    // Opens the camera unless a session has begun; a camera that cannot be opened tells the
    // delegate's captureError.
    void startSession();
    // Closes the camera of a begun session; nothing otherwise.
    void stopSession();
    void resetSession();
    CameraPosition position() const { return m_position; }
    void setPosition(CameraPosition position);
    void switchCamera();
    // The sessions from now on show this still picture or video instead of the camera.
    void useFile(const std::string& path) { m_file = path; }
    bool usesFile() const { return !m_file.empty(); }
    bool isSessionBegin() const { return m_isSessionBegin; }

    // What a frame becomes: the picture turned left to right (front camera); nothing for a broken frame.
    static ui::ImagePtr imageFromSamplePlanerPixelBuffer(const device::CameraFrame& frame, bool mirrored);

private:
    std::unique_ptr<device::CameraSource> m_source;
    CameraPosition m_position = CameraPosition::Front;
    std::string m_file;
    bool m_isSessionBegin = false;
};

} // namespace portico
