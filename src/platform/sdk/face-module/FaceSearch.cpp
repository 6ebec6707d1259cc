#include "FaceSearch.h"

#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace portico::sdk::facemodule {

namespace {

// Faces are looked for in a copy whose longer side is at most this long: a desktop camera's 1280 × 720
// frame is searched at half size, where a face at arm's length is still over 100 pixels wide.
constexpr int kSearchSide = 640;
// The sharpness is measured on the face scaled to this width, so that it does not grow with the size.
constexpr int kSharpnessWidth = 200;

// The largest face in the grey frame, in the frame's pixels; empty when there is none.
cv::Rect2d largestFace(FaceModels& models, const cv::Mat& grey, double& shrink) {
    shrink = std::min(1.0, double(kSearchSide) / std::max(grey.cols, grey.rows));
    cv::Mat small;
    if (shrink < 1.0)
        cv::resize(grey, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
    else
        small = grey;
    // Evened out, so that a dim face is still found; its brightness is judged on the original.
    cv::Mat even;
    cv::equalizeHist(small, even);
    std::vector<cv::Rect> found;
    {
        std::lock_guard lock(models.cascadeLock);
        models.cascade.detectMultiScale(even, found, 1.1, 5, 0, cv::Size(40, 40));
    }
    if (found.empty()) return {};
    const cv::Rect best = *std::max_element(
        found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
    return {best.x / shrink, best.y / shrink, best.width / shrink, best.height / shrink};
}

// Variance of the Laplacian of the face scaled to kSharpnessWidth.
double sharpnessOf(const cv::Mat& faceGrey) {
    cv::Mat scaled, laplacian;
    cv::resize(faceGrey, scaled, cv::Size(kSharpnessWidth, kSharpnessWidth * faceGrey.rows / faceGrey.cols),
               0, 0, cv::INTER_AREA);
    cv::Laplacian(scaled, laplacian, CV_64F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    return deviation[0] * deviation[0];
}

void placeLandmarks(FaceModels& models, const cv::Mat& grey, const cv::Rect& box, PorticoFaceFound& found) {
    const dlib::cv_image<unsigned char> image(grey);
    const dlib::full_object_detection shape =
        models.predictor(image, dlib::rectangle(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1));
    found.landmarkCount = 0;
    if (shape.num_parts() != PORTICO_FACE_LANDMARKS) return;
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
        found.landmarks[2 * i] = double(shape.part(i).x());
        found.landmarks[2 * i + 1] = double(shape.part(i).y());
    }
    found.landmarkCount = PORTICO_FACE_LANDMARKS;
}

} // namespace

bool findFace(FaceModels& models, const PorticoFaceFrame& frame, PorticoFaceFound& found) {
    const cv::Mat bgra(frame.height, frame.width, CV_8UC4, const_cast<std::uint8_t*>(frame.bgra));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);

    double shrink = 1;
    const cv::Rect2d face = largestFace(models, grey, shrink);
    if (face.empty()) return false;
    const PorticoFaceBox clip =
        clippedFaceBox(face.x, face.y, face.x + face.width, face.y + face.height, frame.width, frame.height);
    if (clip.width <= 0 || clip.height <= 0) return false;
    const cv::Rect box(clip.x, clip.y, clip.width, clip.height);

    found.x = face.x;
    found.y = face.y;
    found.width = face.width;
    found.height = face.height;
    const cv::Mat faceGrey = grey(box);
    found.meanGrey = cv::mean(faceGrey)[0];
    found.sharpness = sharpnessOf(faceGrey);
    placeLandmarks(models, grey, box, found);
    return true;
}

} // namespace portico::sdk::facemodule
