// What the face SDK hands its status handler with every frame, and the status codes it uses.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace portico::sdk {

// The result dictionary of a frame; empty until a face is taken or an action is done.
struct FaceResult {
    std::vector<std::string> bestImage;              // "bestImage": the best face pictures, JPEG in Base64
    std::vector<ui::Point> landMarks;                // "landMarks": 68 points in frame pixels
    ui::ImagePtr cropImage;                          // "cropImage": the best face picture
    std::map<std::string, std::string> actionImages; // "liveEye", "liveMouth", "yawRight"…: JPEG in Base64

    bool empty() const {
        return bestImage.empty() && landMarks.empty() && !cropImage && actionImages.empty();
    }
};

// (result, status), on the camera strand.
using FaceStatusHandler = std::function<void(const FaceResult& result, unsigned status)>;

// The status codes.
namespace face_status {
inline constexpr unsigned kOK = 0;
inline constexpr unsigned kRaiseHead = 1; // the face looks down
inline constexpr unsigned kLowerHead = 2; // the face looks up
inline constexpr unsigned kTurnRight = 3; // the face is turned to the left of the picture
inline constexpr unsigned kTurnLeft = 4;  // the face is turned to the right of the picture
inline constexpr unsigned kTooDark = 5;
inline constexpr unsigned kNoFace = 6;
inline constexpr unsigned kHoldStill = 9; // blurred
inline constexpr unsigned kTooClose = 17;
inline constexpr unsigned kTooFar = 18;
inline constexpr unsigned kOutOfArea = 19;
inline constexpr unsigned kActionPrompt = 20; // 20 + the action's code
inline constexpr unsigned kActionDone = 27;
inline constexpr unsigned kDetectionTimeout = 28;
inline constexpr unsigned kGathering = 29;
inline constexpr unsigned kLivenessTimeout = 36;
} // namespace face_status

// The liveness actions.
enum class LivenessAction {
    Eye = 0,
    Mouth = 1,
    HeadRight = 2,
    HeadLeft = 3,
    HeadUp = 4,
    HeadDown = 5,
    Yaw = 6
};

} // namespace portico::sdk
