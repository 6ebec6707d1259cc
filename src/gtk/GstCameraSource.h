// The desktop's camera for device::CameraSource, on GStreamer: the first video capture device under
// /dev (v4l2src), or a file standing in for the camera (the program's --camera-file): a still image
// shown at 15 frames a second, or a video played in a loop. Frames are converted to BGRA in an
// appsink that keeps only the newest one.
//
// No capture device is NoCamera; a device the user may not open (EACCES) is Denied; a pipeline error
// (a device busy or unplugged, a file that does not decode) is Failed.
//
// Main thread only; frames leave the streaming thread through CameraSource's strand.
#pragma once

#include "platform/device/CameraSource.h"

#include <string>
#include <variant>

namespace portico::gtk {

// The first capture device among `folder`'s video* nodes (in number order), or why there is none.
std::variant<std::string, device::CameraError> findCaptureDevice(const std::string& folder = "/dev");

// Installs the camera (GStreamer starts with the first source): the file's frames when `cameraFile`
// is not empty, else the capture device's; and the sources of files picked at run time.
void installGStreamerCamera(const std::string& cameraFile);

} // namespace portico::gtk
