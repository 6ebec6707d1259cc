// Scaling a part of a frame, for the face pictures the SDK hands back.
//
// Threads: any thread.
#pragma once

#include "platform/sdk/FaceModuleTable.h"

namespace portico::sdk::facemodule {

// The box (inside the frame) scaled to width × height into `rgba`, opaque.
void scaleBox(const PorticoFaceFrame& frame, PorticoFaceBox box, int width, int height, std::uint8_t* rgba);

} // namespace portico::sdk::facemodule
