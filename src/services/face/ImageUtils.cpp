/*
 * Maps picture coordinates to the screen area and loads the SDK's pictures from the bundle.
 */
#include "services/face/ImageUtils.h"

#include "platform/foundation/Bundle.h"

#include <algorithm>

namespace portico {

ui::Point ImageUtils::convertPointFrom(ui::Point point, ui::Size imageSize, ui::Size detectSize) {
    if (imageSize.width <= 0 || imageSize.height <= 0) return point;
    // The larger ratio fills the area and the overflow is split evenly. A 720 × 1280 picture in
    // 360 × 720 gets scale 0.5625 and width 405, so its left edge lands at -22.5.
    const double scale = std::max(detectSize.width / imageSize.width, detectSize.height / imageSize.height);
    return {point.x * scale + (detectSize.width - imageSize.width * scale) / 2,
            point.y * scale + (detectSize.height - imageSize.height * scale) / 2};
}

ui::Rect ImageUtils::convertRectFrom(const ui::Rect& rect, ui::Size imageSize, const ui::Rect& detectRect) {
    const ui::Point from = convertPointFrom(rect.origin, imageSize, detectRect.size);
    const ui::Point to = convertPointFrom({rect.maxX(), rect.maxY()}, imageSize, detectRect.size);
    return {from.x, from.y, to.x - from.x, to.y - from.y};
}

ui::ImagePtr ImageUtils::getImageResourceForName(const std::string& name) {
    const auto path = fnd::Bundle::main().pathForResource("FaceSDK/" + name, "png");
    return path ? ui::Image::fromFile(*path) : nullptr;
}

} // namespace portico
