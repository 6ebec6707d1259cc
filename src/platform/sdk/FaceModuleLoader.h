// Opens the face module (the part of the face SDK stand-in that links OpenCV and dlib) at the first
// call, so that a start of the program loads neither.
//
// It is looked for as PORTICO_FACE_MODULE names it, when set (tests point it at a missing or foreign
// file); else as modules/portico-face.so beside the program, then in the program's parent folder
// (the build tree: the program is in build/, the test and bench programs one folder below).
//
// Threads: any thread.
#pragma once

#include "platform/sdk/FaceModuleTable.h"

#include <string>
#include <vector>

namespace portico::sdk {

// The module's table, or nullptr when it could not be found, opened or is of another version; then
// one line is logged, once. Opened once and kept for the life of the process.
const PorticoFaceModule* faceModule();

// The files tried, in order.
std::vector<std::string> faceModuleCandidates();

} // namespace portico::sdk
