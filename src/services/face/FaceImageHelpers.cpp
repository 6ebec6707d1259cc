#include "services/face/FaceImageHelpers.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/foundation/Base64.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace portico {

namespace {

constexpr double kLongestSide = 1280;

ui::ImagePtr paintedPixels(int width, int height, const std::function<void(cairo_t*)>& paint) {
    return ui::Image::paintedWith({double(width), double(height)}, 1.0, paint);
}

} // namespace

ui::ImagePtr subImageAtRect(const ui::Image& image, const ui::Rect& rect) {
    const ui::Rect whole(0, 0, image.pixelWidth(), image.pixelHeight());
    const ui::Rect wanted = rect.standardized();
    const double x0 = std::max(whole.minX(), std::floor(wanted.minX()));
    const double y0 = std::max(whole.minY(), std::floor(wanted.minY()));
    const double x1 = std::min(whole.maxX(), std::ceil(wanted.maxX()));
    const double y1 = std::min(whole.maxY(), std::ceil(wanted.maxY()));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    return paintedPixels(int(x1 - x0), int(y1 - y0), [&](cairo_t* cr) {
        image.draw(cr, ui::Rect(-x0, -y0, whole.width(), whole.height()));
    });
}

ui::ImagePtr resizedToSize(const ui::Image& image, ui::Size size) {
    const int w = std::max(1, int(std::lround(size.width))), h = std::max(1, int(std::lround(size.height)));
    return paintedPixels(w, h, [&](cairo_t* cr) { image.draw(cr, ui::Rect(0, 0, w, h)); });
}

std::vector<std::uint8_t> dataWithCompress(const ui::Image& image, double quality) {
    auto bytes = image.jpegData(std::clamp(quality, 0.0, 1.0));
    return bytes.empty() ? image.pngData() : bytes;
}

std::string base64EncodedString(const std::vector<std::uint8_t>& bytes) {
    return fnd::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string base64EncodedString(const ui::Image& image) {
    return base64EncodedString(data(image));
}

ui::ImagePtr imageWithColor(const ui::Color& color, ui::Size size) {
    return ui::Image::filled(size, color);
}

ui::ImagePtr resizedFix(const ui::ImagePtr& image) {
    if (!image) return image;
    const double w = image->pixelWidth(), h = image->pixelHeight();
    const double longer = std::max(w, h);
    if (longer < kLongestSide) return image;
    const double f = kLongestSide / longer;
    return resizedToSize(*image, {std::round(w * f), std::round(h * f)});
}

ui::ImagePtr cropImageWithFaceLocation(const ui::Image& image, const ui::Rect& face, ui::Size showSize) {
    const double w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0 || showSize.width <= 0 || showSize.height <= 0) return nullptr;
    if (showSize.width / showSize.height > w / h) {
        const double strip = std::min(h, w * showSize.height / showSize.width);
        const double top = std::clamp(face.y() + face.height() / 2 - strip / 2, 0.0, h - strip);
        return subImageAtRect(image, {0, top, w, strip});
    }
    const double strip = std::min(w, h * showSize.width / showSize.height);
    const double left = std::clamp(face.x() + face.width() / 2 - strip / 2, 0.0, w - strip);
    return subImageAtRect(image, {left, 0, strip, h});
}

} // namespace portico
