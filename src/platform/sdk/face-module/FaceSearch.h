// Finding the largest frontal face of a frame, its landmarks, its light and its sharpness.
//
// Threads: any thread, several at once.
#pragma once

#include "FaceModels.h"
#include "platform/sdk/FaceModuleTable.h"

namespace portico::sdk::facemodule {

// True with `found` filled when the frame shows a face.
bool findFace(FaceModels& models, const PorticoFaceFrame& frame, PorticoFaceFound& found);

} // namespace portico::sdk::facemodule
