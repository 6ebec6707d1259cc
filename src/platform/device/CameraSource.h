// A camera: the frames of the desktop's first video capture device, or of a file standing in for it,
// as BGRA pixels exactly as the device gives them (a desktop camera is not turned to portrait, and
// nothing is mirrored here). A desktop has no torch.
//
// Frames reach the frame handler on one serial worker strand of the source: one at a time, in order,
// and only the newest. A frame that arrives while the handler still works on the previous one waits
// in the strand's one slot, replacing any frame that waited there, so a slow handler (face analysis,
// barcode decoding) never works through a queue of stale frames.
//
// A backend (GStreamer, in gtk/) is installed with setFactory; without one every source fails with
// NoCamera, as a machine without a camera does.
//
// Threads: start and stop on the main queue; the error handler runs on the main queue, the frame
// handler on the strand (a worker). After stop() no new frame reaches the handler; a frame already
// in the handler finishes, so the handler captures what it uses weakly.
#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace portico::device {

struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra; // rows of width * 4 bytes: blue, green, red, unused

    // The frame as an opaque RGBA image; nothing for an empty or short frame.
    ui::ImagePtr image() const;
    // The frame turned left to right (what a front camera shows its user).
    CameraFrame mirrored() const;
    // A frame of an image's pixels (its first frame, alpha dropped).
    static CameraFrame fromImage(const ui::Image& image);
};
using CameraFramePtr = std::shared_ptr<const CameraFrame>;

enum class CameraError {
    NoCamera, // no capture device
    Denied,   // a capture device the user may not open
    Failed    // the device or the file did not start or stopped with an error
};

class CameraSource {
public:
    using FrameHandler = std::function<void(const CameraFramePtr& frame)>;
    using ErrorHandler = std::function<void(CameraError error)>;
    using Factory = std::function<std::unique_ptr<CameraSource>()>;

    // A source of the installed backend.
    static std::unique_ptr<CameraSource> create();
    // Installs the backend (an empty factory: none); returns the previous one.
    static Factory setFactory(Factory factory);

    // A source showing a still picture or a video file in place of the camera (a file the user picked
    // on a machine without a camera); without a backend it fails with Failed.
    using FileFactory = std::function<std::unique_ptr<CameraSource>(const std::string& path)>;
    static std::unique_ptr<CameraSource> createForFile(const std::string& path);
    static FileFactory setFileFactory(FileFactory factory);

    virtual ~CameraSource();
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    // Opens the camera and delivers its frames until stop(). A camera that cannot be opened, or that
    // fails later, calls onError once on the main queue and stops. Starting a running source does
    // nothing.
    void start(FrameHandler onFrame, ErrorHandler onError);
    // Closes the camera; a frame waiting in the strand is dropped. Stopping a stopped source does
    // nothing.
    void stop();
    bool isRunning() const { return m_running; }
    virtual bool hasTorch() const { return false; }

protected:
    CameraSource();
    // The backend opens the device and starts delivering (or reports fail()); close() ends its
    // delivery: after it returns the backend calls deliver() no more.
    virtual void open() = 0;
    virtual void close() = 0;
    // Any thread: hands a frame to the strand.
    void deliver(CameraFramePtr frame);
    // Any thread: the camera failed; the source stops on the main queue and tells its error handler.
    void fail(CameraError error);

private:
    struct Strand;
    std::shared_ptr<Strand> m_strand;
    ErrorHandler m_onError;
    bool m_running = false;
};

} // namespace portico::device
