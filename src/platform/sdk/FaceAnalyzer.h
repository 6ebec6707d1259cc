// What the face SDK stand-in sees in one frame: the largest frontal face (OpenCV's Haar cascade), its
// 68 landmarks (dlib's shape predictor, in the iBUG 300-W numbering), the mean grey and the sharpness
// (variance of the Laplacian) of the face, and the measures the liveness actions are judged by.
//
// The models are read once, on first use, from the system's data folders (opencv-data and
// libdlib-data); without them no face is ever found and a line is logged. OpenCV and dlib themselves
// are in the face module (FaceModuleLoader.h), opened at the first question that needs them, so that a
// start of the program does not pay for them; without the module no face is found either.
//
// Threads: any thread; analyse() may run on several threads at once.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace portico::sdk {

// The pixels of a frame: rows of width * 4 bytes, blue, green, red, unused.
struct FacePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    static FacePixels fromImage(const ui::Image& image);
    bool empty() const { return width <= 0 || height <= 0; }
};

struct FaceObservation {
    ui::Rect face;                    // in frame pixels
    std::vector<ui::Point> landmarks; // 68 points in frame pixels (empty when none could be placed)
    double meanGrey = 0;              // 0...255 over the face box
    double sharpness = 0;             // variance of the Laplacian of the face, scaled to 200 px wide
};

// Measures of a face's landmarks.
struct FacePose {
    double eyeAspect = 0;   // mean of both eyes' height / width (open ≈ 0.3, shut < 0.2)
    double mouthAspect = 0; // inner lips' height / width (closed ≈ 0, wide open > 0.5)
    double yaw = 0;         // degrees; positive when the nose lies right of the jaw's middle in the frame
    double pitch = 0;       // degrees; positive when the nose lies low between the eyes and the chin
};

class FaceAnalyzer {
public:
    // The one analyser (its models are shared).
    static FaceAnalyzer& shared();
    // Reads the models now (a worker may call this ahead of the first frame).
    void load();
    bool isLoaded();

    // The largest face of the frame, or nothing.
    std::optional<FaceObservation> analyse(const FacePixels& frame);
    static FacePose poseOf(const std::vector<ui::Point>& landmarks);

    // Cuts the rectangle (clipped to the frame) and scales it to `width` pixels wide; nothing when
    // the rectangle misses the frame.
    static ui::ImagePtr crop(const FacePixels& frame, const ui::Rect& rect, int width);

private:
    FaceAnalyzer();
    struct Models;
    Models& models();
};

} // namespace portico::sdk
