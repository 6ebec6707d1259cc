/*
 * Divides the button's height between image and title. Both methods work from a zero origin and
 * shift the result by the content rectangle's origin at the end.
 */
#include "shell/GXCustomButton.h"

namespace portico {

ui::Rect GXCustomButton::imageRectForContentRect(const ui::Rect& contentRect) const {
    const double W = contentRect.width(), H = contentRect.height();
    const bool hasTitle = !currentTitle().empty();
    ui::Rect r;
    if (imageSize.width != 0 && imageSize.height != 0) {
        // The title's share is taken in single precision, as the bar always did.
        const double t = hasTitle ? static_cast<double>(0.4f * static_cast<float>(H)) : 0;
        // A 24 × 24 image with a title in a 49-point button: t is about 19.6, so y = (49 - 19.6 -
        // 24) / 2 = 2.7.
        r = {(W - imageSize.width) / 2, (H - t - imageSize.height) / 2, imageSize.width, imageSize.height};
    } else if (hasTitle) {
        r = {(W - 24) / 2, (0.6 * H - 24) / 2 + 4.5, 24, 24};
    } else {
        r = {(W - 24) / 2, (H - 24) / 2 + 4.5, 30, 30};
    }
    return r.offsetBy(contentRect.origin.x, contentRect.origin.y);
}

ui::Rect GXCustomButton::titleRectForContentRect(const ui::Rect& contentRect) const {
    if (!currentImage()) return contentRect;
    const double W = contentRect.width(), H = contentRect.height();
    // At a height of 49 the title starts at 30.4 and is 19.6 high, below an image that ends at
    // 26.7.
    return ui::Rect{0, 0.6 * H + 1, W, H - 0.6 * H}.offsetBy(contentRect.origin.x, contentRect.origin.y);
}

} // namespace portico
