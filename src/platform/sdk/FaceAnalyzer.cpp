/*
 * Finds a face in a frame and measures it. An image becomes unpadded pixels, the face module
 * searches them, and its C result is copied into a FaceObservation whose landmarks poseOf() turns
 * into eye, mouth and head measures. Detection needs the module and its models, cropping only the
 * module, poseOf() neither. The models' state is one static filled under call_once, so concurrent
 * first callers wait for a single load.
 */
#include "platform/sdk/FaceAnalyzer.h"

#include "platform/foundation/Log.h"
#include "platform/sdk/FaceModuleLoader.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace portico::sdk {

namespace {

double distance(ui::Point a, ui::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Both ends count, so the range must hold at least one point and lie inside the vector.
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
    // Coinciding eye corners would divide by zero; the 0 returned instead reads as a shut eye.
    if (width <= 0) return 0;
    // Two lid openings are added, hence the doubled width: openings of 9 and 9 over a width of 30
    // give 18 / 60 = 0.3.
    return (distance(p[first + 1], p[first + 5]) + distance(p[first + 2], p[first + 4])) / (2 * width);
}

// Landmarks can put the nose outside the jaw and the ratio beyond 1, where asin is undefined; the
// clamp holds the result at 90 degrees either way.
double degrees(double sine) {
    return std::asin(std::clamp(sine, -1.0, 1.0)) * 180.0 / M_PI;
}

// The module receives a pointer and dimensions but no buffer length, so the size has to be checked
// here.
bool whole(const FacePixels& frame) {
    return !frame.empty() && frame.bgra.size() >= static_cast<std::size_t>(frame.width) * frame.height * 4;
}

// Borrows the frame's buffer; the frame must stay alive and unchanged while the module uses the
// result.
PorticoFaceFrame tableFrame(const FacePixels& frame) {
    return {frame.bgra.data(), frame.width, frame.height};
}

FaceObservation observationOf(const PorticoFaceFound& found) {
    FaceObservation out;
    out.face = ui::Rect(found.x, found.y, found.width, found.height);
    out.meanGrey = found.meanGrey;
    out.sharpness = found.sharpness;
    // Landmarks are taken as a full set or not at all. Point i is stored at 2 * i (x) and 2 * i +
    // 1 (y).
    if (found.landmarkCount == PORTICO_FACE_LANDMARKS) {
        out.landmarks.reserve(PORTICO_FACE_LANDMARKS);
        for (int i = 0; i < PORTICO_FACE_LANDMARKS; ++i)
            out.landmarks.push_back({found.landmarks[2 * i], found.landmarks[2 * i + 1]});
    }
    return out;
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
        // Transparent parts of the image blend onto this black base.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        image.draw(cr, ui::Rect(0, 0, w, h));
        cairo_destroy(cr);
        // Cairo requires a flush before its pixel memory is read directly.
        cairo_surface_flush(canvas);
        const unsigned char* data = cairo_image_surface_get_data(canvas);
        const int stride = cairo_image_surface_get_stride(canvas);
        frame.width = w;
        frame.height = h;
        frame.bgra.resize(static_cast<std::size_t>(w) * h * 4);
        // Copied row by row because cairo's stride may exceed width * 4, while bgra has no
        // padding.
        for (int y = 0; y < h; ++y)
            std::copy_n(data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4,
                        frame.bgra.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    }
    cairo_surface_destroy(canvas);
    return frame;
}

// The models live in the face module; what is kept here is whether they could be read.
struct FaceAnalyzer::Models {
    std::once_flag once;
    const PorticoFaceModule* module = nullptr; // set once its models are read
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
    // A load that reports failure still counts as done: it is not retried, and module stays null.
    std::call_once(m.once, [&m] {
        const PorticoFaceModule* module = faceModule();
        if (!module) return;
        // Zero-filled, so the warning is a valid string even if the module writes no reason.
        std::array<char, 512> why{};
        if (module->load(why.data(), why.size()) == 1)
            m.module = module;
        else
            log::warn("face", why.data());
    });
}

bool FaceAnalyzer::isLoaded() {
    load();
    return models().module != nullptr;
}

std::optional<FaceObservation> FaceAnalyzer::analyse(const FacePixels& frame) {
    // The frame is checked first, so a malformed one does not trigger the model load.
    if (!whole(frame) || !isLoaded()) return std::nullopt;
    const PorticoFaceFrame pixels = tableFrame(frame);
    PorticoFaceFound found{};
    if (models().module->analyse(&pixels, &found) != 1) return std::nullopt;
    return observationOf(found);
}

FacePose FaceAnalyzer::poseOf(const std::vector<ui::Point>& p) {
    FacePose pose;
    // Too few points give an all-zero pose, which looks like a frontal face with shut eyes; check
    // the count before relying on it.
    if (p.size() < 68) return pose;
    pose.eyeAspect = (eyeAspect(p, 36) + eyeAspect(p, 42)) / 2;
    const double mouthWidth = distance(p[60], p[64]);
    if (mouthWidth > 0)
        pose.mouthAspect =
            (distance(p[61], p[67]) + distance(p[62], p[66]) + distance(p[63], p[65])) / (3 * mouthWidth);
    const double jawWidth = p[16].x - p[0].x;
    // The nose's place across the jaw is read as a sine: with the jaw from 100 to 200 and the nose
    // at 175, 2 * 0.75 - 1 = 0.5, or 30 degrees.
    if (jawWidth != 0) pose.yaw = degrees(2 * (p[30].x - p[0].x) / jawWidth - 1);
    const ui::Point eyes = middle(p, 36, 47);
    const double eyesToChin = p[8].y - eyes.y;
    // With eyes at 100, chin at 200 and nose at 153, (0.53 - 0.33) * 2.5 = 0.5, or 30 degrees.
    if (eyesToChin != 0) pose.pitch = degrees(((p[30].y - eyes.y) / eyesToChin - kFrontalNoseShare) * 2.5);
    return pose;
}

ui::ImagePtr FaceAnalyzer::crop(const FacePixels& frame, const ui::Rect& rect, int width) {
    const PorticoFaceBox box =
        clippedFaceBox(rect.minX(), rect.minY(), rect.maxX(), rect.maxY(), frame.width, frame.height);
    if (box.width <= 0 || box.height <= 0 || width <= 0 || !whole(frame)) return nullptr;
    // Scaling needs only the module, not the models.
    const PorticoFaceModule* module = faceModule();
    if (!module) return nullptr;
    // Follows the clipped box, not the requested rectangle: a box of 100 x 50 at width 200 gives
    // height 100. Very flat boxes keep one row.
    const int height = std::max(1, static_cast<int>(std::lround(double(width) * box.height / box.width)));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const PorticoFaceFrame pixels = tableFrame(frame);
    if (module->scale(&pixels, box, width, height, rgba.data()) != 1) return nullptr;
    return ui::Image::fromRGBA(width, height, rgba);
}

} // namespace portico::sdk
