// The table through which the program calls the face module (modules/portico-face.so), the one part
// that links OpenCV and dlib: a start of the program then loads neither library nor the LAPACK and
// BLAS they bring, and they come in with the first face question.
//
// Only C types cross: program and module are built apart and share no C++ object. The version goes
// up with any change to the table or its structures, and the program refuses a module whose version
// differs (a stale build would read the structures wrongly).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" {

#define PORTICO_FACE_MODULE_VERSION 1u
// The one symbol the module exports: a function of type PorticoFaceModuleEntry.
#define PORTICO_FACE_MODULE_ENTRY "portico_face_module"
#define PORTICO_FACE_LANDMARKS 68

// Rows of width * 4 bytes: blue, green, red, unused.
struct PorticoFaceFrame {
    const std::uint8_t* bgra;
    int width;
    int height;
};

// Whole pixels inside a frame.
struct PorticoFaceBox {
    int x;
    int y;
    int width;
    int height;
};

struct PorticoFaceFound {
    double x, y, width, height; // the face in frame pixels
    double meanGrey;
    double sharpness;
    int landmarkCount;                            // PORTICO_FACE_LANDMARKS, or 0 when none were placed
    double landmarks[2 * PORTICO_FACE_LANDMARKS]; // x, y of each point in frame pixels
};

struct PorticoFaceModule {
    std::uint32_t version; // first, so that any module's version can be read
    // Reads the models once; 1 when they are ready, else 0 and the reason in `why` (cut to fit).
    int (*load)(char* why, std::size_t whySize);
    // The largest face of the frame: 1 with `found` filled, or 0. Any thread, several at once.
    int (*analyse)(const PorticoFaceFrame* frame, PorticoFaceFound* found);
    // The box of the frame scaled to width × height, as RGBA with opaque alpha, into `rgba`
    // (width * height * 4 bytes); 1 when done.
    int (*scale)(const PorticoFaceFrame* frame, PorticoFaceBox box, int width, int height,
                 std::uint8_t* rgba);
};

typedef const PorticoFaceModule* (*PorticoFaceModuleEntry)(void);
}

namespace portico::sdk {

// The whole pixels that a rectangle (from its least to its greatest corner) covers in a frame.
inline PorticoFaceBox clippedFaceBox(double minX, double minY, double maxX, double maxY, int width,
                                     int height) {
    const int x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace portico::sdk
