// A camera for tests, installed as the CameraSource backend while it lives (the previous backend comes
// back after). The sources it makes show what the test hands it: frames from image files or images,
// sent to every running source; or they fail to open with the error the test set. Main queue only.
#pragma once

#include "platform/device/CameraSource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::device::testing {

class FakeCamera {
public:
    FakeCamera();
    ~FakeCamera();
    FakeCamera(const FakeCamera&) = delete;
    FakeCamera& operator=(const FakeCamera&) = delete;

    // Sources opened from now on fail with this error (nothing: they open).
    void setOpenError(std::optional<CameraError> error);

    // One frame of the image file / image / frame to every running source; false when the file is
    // not an image or no source runs.
    bool showFile(const std::string& path);
    bool show(const ui::Image& image);
    bool show(CameraFrame frame);
    // Fails every running source with the error, as a camera unplugged.
    void failRunning(CameraError error);

    // The files sources were made for (CameraSource::createForFile), in order.
    std::vector<std::string> files() const;
    int opens() const;
    int closes() const;
    // Sources running now.
    int running() const;

private:
    class Source;
    struct State; // shared with the sources, which may outlive the camera
    std::shared_ptr<State> m_state;
    CameraSource::Factory m_previous;
    CameraSource::FileFactory m_previousFiles;
};

} // namespace portico::device::testing
