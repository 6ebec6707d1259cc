/*
 * Judges whether a detected face is well placed, sized, lit and turned, and cuts out its picture.
 * judgeFace() returns the first check that fails, so their order decides which status is reported.
 * Position is compared in preview coordinates through rectOnScreen(), but size in frame pixels.
 */
#include "platform/sdk/FaceQuality.h"

#include "platform/foundation/Base64.h"

#include <algorithm>
#include <cmath>

namespace portico::sdk {

namespace {

constexpr double kPictureGrowth = 1.5;
constexpr double kPictureQuality = 0.8;

} // namespace

ui::Rect rectOnScreen(const ui::Rect& inFrame, ui::Size frameSize, const ui::Rect& preview) {
    if (frameSize.width <= 0 || frameSize.height <= 0) return {};
    // The larger ratio makes the frame fill the preview, its overflow split evenly. A 100 x 200
    // frame in a 200 x 200 preview at the origin gets scale 2 and dy (200 - 400) / 2 = -100, so
    // frame y 50 lands at 0.
    const double scale = std::max(preview.width() / frameSize.width, preview.height() / frameSize.height);
    const double dx = preview.x() + (preview.width() - frameSize.width * scale) / 2;
    const double dy = preview.y() + (preview.height() - frameSize.height * scale) / 2;
    return {inFrame.x() * scale + dx, inFrame.y() * scale + dy, inFrame.width() * scale,
            inFrame.height() * scale};
}

unsigned judgeFace(const std::optional<FaceObservation>& face, ui::Size frameSize, const ui::Rect& preview,
                   const ui::Rect& detect, const FaceSettings& settings, QualityChecks checks) {
    using namespace face_status;
    if (!face || face->landmarks.size() < 68) return kNoFace;
    const ui::Rect shown = rectOnScreen(face->face, frameSize, preview);
    if (shown.minX() < detect.minX() || shown.minY() < detect.minY() || shown.maxX() > detect.maxX() ||
        shown.maxY() > detect.maxY())
        return kOutOfArea;
    if (face->face.width() < settings.minFaceSize) return kTooFar;
    if (face->face.width() > kTooCloseShare * std::min(frameSize.width, frameSize.height)) return kTooClose;
    // Without quality checks, the presence, area and size checks above still apply.
    if (!settings.isCheckQuality) return kOK;
    if (face->meanGrey < settings.illumThreshold) return kTooDark;
    if (face->sharpness < kBlurFloor) return kHoldStill;
    if (!checks.pose) return kOK;
    const FacePose pose = FaceAnalyzer::poseOf(face->landmarks);
    // Pitch is reported before yaw, and an angle exactly at its limit passes.
    if (pose.pitch > settings.pitch) return kRaiseHead;
    if (pose.pitch < -settings.pitch) return kLowerHead;
    if (pose.yaw < -settings.yaw) return kTurnRight;
    if (pose.yaw > settings.yaw) return kTurnLeft;
    return kOK;
}

ui::ImagePtr facePicture(const FacePixels& frame, const ui::Rect& face, int width) {
    // A 100 x 120 face gives a square of side 180 about its centre; crop() clips it at the frame's
    // edges, so the picture may not be square.
    const double side = std::max(face.width(), face.height()) * kPictureGrowth;
    const ui::Rect grown(face.midX() - side / 2, face.midY() - side / 2, side, side);
    return FaceAnalyzer::crop(frame, grown, width);
}

std::string facePictureBase64(const FacePixels& frame, const ui::Rect& face, int width) {
    const auto picture = facePicture(frame, face, width);
    if (!picture) return {};
    const auto jpeg = picture->jpegData(kPictureQuality);
    return fnd::base64Encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
}

} // namespace portico::sdk
