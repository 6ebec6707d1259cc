// Judges one frame's face against the SDK's settings: where it lies on the screen, its size, its light,
// its sharpness and its pose. Plain functions; any thread.
#pragma once

#include "platform/sdk/FaceAnalyzer.h"
#include "platform/sdk/FaceResult.h"
#include "platform/sdk/FaceSDKManager.h"

#include <optional>

namespace portico::sdk {

// The Laplacian variance under which a face counts as blurred (a sharp face measures several hundred,
// a face out of focus or moving a few dozen at most).
inline constexpr double kBlurFloor = 20;
// A face wider than this share of the frame's shorter side is too close.
inline constexpr double kTooCloseShare = 0.75;

struct QualityChecks {
    bool pose = true; // the liveness actions turn the head on purpose
};

// The rectangle of the frame where it is shown: the frame fills `preview` keeping its proportions,
// centred (what the screen does).
ui::Rect rectOnScreen(const ui::Rect& inFrame, ui::Size frameSize, const ui::Rect& preview);

// 0 for a good face, else the first failed condition's status (6, 19, 18, 17, 5, 9, 1-4).
unsigned judgeFace(const std::optional<FaceObservation>& face, ui::Size frameSize, const ui::Rect& preview,
                   const ui::Rect& detect, const FaceSettings& settings, QualityChecks checks = {});

// The picture of a face the SDK hands out: the face box grown by half around its centre, kept inside
// the frame, `width` pixels wide, as JPEG in Base64.
std::string facePictureBase64(const FacePixels& frame, const ui::Rect& face, int width);
ui::ImagePtr facePicture(const FacePixels& frame, const ui::Rect& face, int width);

} // namespace portico::sdk
