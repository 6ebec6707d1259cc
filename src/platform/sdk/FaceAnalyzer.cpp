#include "platform/sdk/FaceAnalyzer.h"

#include "platform/foundation/Log.h"

#include <cairo.h>

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>

namespace portico::sdk {

namespace {

constexpr const char* kCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
constexpr const char* kPredictorPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
// Faces are looked for in a copy whose longer side is at most this long: a desktop camera's 1280 × 720
// frame is searched at half size, where a face at arm's length is still over 100 pixels wide.
constexpr int kSearchSide = 640;
// The sharpness is measured on the face scaled to this width, so that it does not grow with the size.
constexpr int kSharpnessWidth = 200;

double distance(ui::Point a, ui::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

ui::Point middle(const std::vector<ui::Point>& points, int from, int to) {
    ui::Point sum;
    for (int i = from; i <= to; ++i) {
        sum.x += points[i].x;
        sum.y += points[i].y;
    }
    const double n = to - from + 1;
    return {sum.x / n, sum.y / n};
}

// Height over width of one eye (points p0...p5 from its outer corner, clockwise).
double eyeAspect(const std::vector<ui::Point>& p, int first) {
    const double width = distance(p[first], p[first + 3]);
    if (width <= 0) return 0;
    return (distance(p[first + 1], p[first + 5]) + distance(p[first + 2], p[first + 4])) / (2 * width);
}

double degrees(double sine) {
    return std::asin(std::clamp(sine, -1.0, 1.0)) * 180.0 / M_PI;
}

cv::Rect clipped(const ui::Rect& rect, int width, int height) {
    const int x0 = std::clamp(static_cast<int>(std::floor(rect.minX())), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(rect.minY())), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(rect.maxX())), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(rect.maxY())), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

// The eyes-to-nose share of the eyes-to-chin height on a frontal face (measured on a frontal portrait).
constexpr double kFrontalNoseShare = 0.33;

FacePixels FacePixels::fromImage(const ui::Image& image) {
    FacePixels frame;
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) return frame;
    // Cairo's ARGB32 is blue, green, red, alpha in memory on this little-endian machine.
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(canvas) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(canvas);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        image.draw(cr, ui::Rect(0, 0, w, h));
        cairo_destroy(cr);
        cairo_surface_flush(canvas);
        const unsigned char* data = cairo_image_surface_get_data(canvas);
        const int stride = cairo_image_surface_get_stride(canvas);
        frame.width = w;
        frame.height = h;
        frame.bgra.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4,
                        frame.bgra.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    }
    cairo_surface_destroy(canvas);
    return frame;
}

struct FaceAnalyzer::Models {
    std::once_flag once;
    bool loaded = false;
    cv::CascadeClassifier cascade; // detectMultiScale is const but not documented as thread-safe
    std::mutex cascadeLock;
    dlib::shape_predictor predictor;
};

FaceAnalyzer::FaceAnalyzer() = default;

FaceAnalyzer& FaceAnalyzer::shared() {
    static FaceAnalyzer analyzer;
    return analyzer;
}

FaceAnalyzer::Models& FaceAnalyzer::models() {
    static Models models;
    return models;
}

void FaceAnalyzer::load() {
    auto& m = models();
    std::call_once(m.once, [&m] {
        try {
            if (!m.cascade.load(kCascadePath)) {
                log::warn("face",
                          std::string("no face model at ") + kCascadePath + "; no face will be found");
                return;
            }
            std::ifstream in(kPredictorPath, std::ios::binary);
            if (!in) {
                log::warn("face",
                          std::string("no landmark model at ") + kPredictorPath + "; no face will be found");
                return;
            }
            dlib::deserialize(m.predictor, in);
            m.loaded = true;
        } catch (const std::exception& e) {
            log::warn("face", std::string("the face models could not be read: ") + e.what());
        }
    });
}

bool FaceAnalyzer::isLoaded() {
    load();
    return models().loaded;
}

std::optional<FaceObservation> FaceAnalyzer::analyse(const FacePixels& frame) {
    if (frame.empty() || frame.bgra.size() < static_cast<std::size_t>(frame.width) * frame.height * 4)
        return std::nullopt;
    if (!isLoaded()) return std::nullopt;
    auto& m = models();

    const cv::Mat bgra(frame.height, frame.width, CV_8UC4, const_cast<std::uint8_t*>(frame.bgra.data()));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);

    const double shrink = std::min(1.0, double(kSearchSide) / std::max(frame.width, frame.height));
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
        std::lock_guard lock(m.cascadeLock);
        m.cascade.detectMultiScale(even, found, 1.1, 5, 0, cv::Size(40, 40));
    }
    if (found.empty()) return std::nullopt;
    const cv::Rect best = *std::max_element(
        found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });

    FaceObservation out;
    out.face = ui::Rect(best.x / shrink, best.y / shrink, best.width / shrink, best.height / shrink);
    const cv::Rect box = clipped(out.face, frame.width, frame.height);
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    const cv::Mat faceGrey = grey(box);
    out.meanGrey = cv::mean(faceGrey)[0];

    cv::Mat scaled, laplacian;
    cv::resize(faceGrey, scaled, cv::Size(kSharpnessWidth, kSharpnessWidth * box.height / box.width), 0, 0,
               cv::INTER_AREA);
    cv::Laplacian(scaled, laplacian, CV_64F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    out.sharpness = deviation[0] * deviation[0];

    const dlib::cv_image<unsigned char> image(grey);
    const dlib::full_object_detection shape =
        m.predictor(image, dlib::rectangle(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1));
    if (shape.num_parts() == 68) {
        out.landmarks.reserve(68);
        for (unsigned long i = 0; i < shape.num_parts(); ++i)
            out.landmarks.push_back({double(shape.part(i).x()), double(shape.part(i).y())});
    }
    return out;
}

FacePose FaceAnalyzer::poseOf(const std::vector<ui::Point>& p) {
    FacePose pose;
    if (p.size() < 68) return pose;
    pose.eyeAspect = (eyeAspect(p, 36) + eyeAspect(p, 42)) / 2;
    const double mouthWidth = distance(p[60], p[64]);
    if (mouthWidth > 0)
        pose.mouthAspect =
            (distance(p[61], p[67]) + distance(p[62], p[66]) + distance(p[63], p[65])) / (3 * mouthWidth);
    const double jawWidth = p[16].x - p[0].x;
    if (jawWidth != 0) pose.yaw = degrees(2 * (p[30].x - p[0].x) / jawWidth - 1);
    const ui::Point eyes = middle(p, 36, 47);
    const double eyesToChin = p[8].y - eyes.y;
    if (eyesToChin != 0) pose.pitch = degrees(((p[30].y - eyes.y) / eyesToChin - kFrontalNoseShare) * 2.5);
    return pose;
}

ui::ImagePtr FaceAnalyzer::crop(const FacePixels& frame, const ui::Rect& rect, int width) {
    const cv::Rect box = clipped(rect, frame.width, frame.height);
    if (box.width <= 0 || box.height <= 0 || width <= 0 ||
        frame.bgra.size() < static_cast<std::size_t>(frame.width) * frame.height * 4)
        return nullptr;
    const cv::Mat bgra(frame.height, frame.width, CV_8UC4, const_cast<std::uint8_t*>(frame.bgra.data()));
    cv::Mat part, rgba;
    const int height = std::max(1, static_cast<int>(std::lround(double(width) * box.height / box.width)));
    cv::resize(bgra(box), part, cv::Size(width, height), 0, 0,
               width < box.width ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::cvtColor(part, rgba, cv::COLOR_BGRA2RGBA);
    std::vector<std::uint8_t> bytes(rgba.total() * 4);
    for (int y = 0; y < rgba.rows; ++y)
        std::copy_n(rgba.ptr<std::uint8_t>(y), static_cast<std::size_t>(rgba.cols) * 4,
                    bytes.begin() + static_cast<std::ptrdiff_t>(y) * rgba.cols * 4);
    for (std::size_t i = 3; i < bytes.size(); i += 4)
        bytes[i] = 255;
    return ui::Image::fromRGBA(rgba.cols, rgba.rows, bytes);
}

} // namespace portico::sdk
