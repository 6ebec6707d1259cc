/*
 * Shows a still image, a GIF's frames or a list of images, moving m_frame along with one-shot
 * timers. startAnimating arms the first timer through scheduleNext, and each firing advances the
 * frame, asks for a redraw and arms the next one. A nonzero m_timer means the view is playing, so
 * it goes back to 0 when a timer fires or is cancelled. displayedImage picks the image for the
 * current state, and imageRectForContentMode works out its rectangle.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>

namespace portico::ui {

ImageView::ImageView(ImagePtr image) {
    setUserInteractionEnabled(false);
    // The size is read before the move below, after which image can't be relied on.
    if (image) setFrame({{0, 0}, image->size()});
    setImage(std::move(image));
}

ImageView::~ImageView() {
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
}

void ImageView::setImage(ImagePtr image) {
    if (image == m_image) return;
    // Stopping comes first: with the old timer still set, startAnimating below would return at
    // once and the new image would inherit the old one's delay.
    stopAnimating();
    m_image = std::move(image);
    m_frame = 0;
    // A list of images takes precedence over the image's own frames, so no playback starts here
    // while one is set.
    if (m_image && m_image->frameCount() > 1 && m_animationImages.empty()) startAnimating();
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    m_highlighted = h;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    stopAnimating();
    m_animationImages.clear();
    for (auto& i : images)
        if (i) m_animationImages.push_back(std::move(i));
    m_frame = 0;
    setNeedsDisplay();
}

std::size_t ImageView::frameCount() const {
    if (!m_animationImages.empty()) return m_animationImages.size();
    return m_image ? m_image->frameCount() : 0;
}

double ImageView::frameDelay(std::size_t index) const {
    if (!m_animationImages.empty()) {
        // With no duration set, 15 images take 15 / 30 = 0.5 s in total, which is 1/30 s each.
        double total = animationDuration > 0 ? animationDuration : m_animationImages.size() / 30.0;
        return total / static_cast<double>(m_animationImages.size());
    }
    double d = m_image ? m_image->frameDuration(index) : 0;
    // GIFs that ask for no delay are shown at the browsers' 0.1 s.
    return d < 0.02 ? 0.1 : d;
}

void ImageView::startAnimating() {
    if (m_timer || frameCount() < 2) return;
    if (weak_from_this().expired()) { // still being constructed: start once the view is in a tree
        m_startPending = true;
        return;
    }
    m_startPending = false;
    m_loops = 0;
    scheduleNext();
}

void ImageView::scheduleNext() {
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = fnd::Scheduler::main().after(frameDelay(m_frame), [weak] {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (!self) return;
        self->m_timer = 0;
        std::size_t n = self->frameCount();
        if (n < 2) return;
        // With 3 frames and a repeat count of 2, the frames run 1, 2, 0, 1, 2, 0. The second
        // return to 0 makes m_loops 2 and playback ends there, with m_timer already 0.
        self->m_frame = (self->m_frame + 1) % n;
        if (self->m_frame == 0) {
            ++self->m_loops;
            if (self->animationRepeatCount > 0 && self->m_loops >= self->animationRepeatCount) {
                self->setNeedsDisplay();
                return;
            }
        }
        self->setNeedsDisplay();
        self->scheduleNext();
    });
}

void ImageView::stopAnimating() {
    // Clearing the flag also drops a start still waiting for a superview. m_frame is kept, so the
    // view stays on the frame it had reached.
    m_startPending = false;
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
    m_timer = 0;
}

ImagePtr ImageView::displayedImage() const {
    // A list stopped on frame 0 gives way to the highlighted or still image, while one stopped
    // further on keeps showing its frame.
    if (!m_animationImages.empty() && (isAnimating() || m_frame > 0))
        return m_animationImages[std::min(m_frame, m_animationImages.size() - 1)];
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    return m_image;
}

Size ImageView::intrinsicContentSize() const {
    auto img = displayedImage();
    return img ? img->size() : Size{-1, -1};
}

void ImageView::didMoveToSuperview() {
    if (m_startPending) startAnimating();
}

void ImageView::describeExtra(std::string& out) const {
    if (auto img = displayedImage())
        out += " image=" + std::to_string(img->pixelWidth()) + "x" + std::to_string(img->pixelHeight());
}

Rect imageRectForContentMode(ContentMode mode, Size img, const Rect& b) {
    if (img.width <= 0 || img.height <= 0) return b;
    double sx = b.width() / img.width, sy = b.height() / img.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A 200x100 image in a 100x100 rectangle at the origin gives sx 0.5 and sy 1. Fit takes
        // 0.5, so 100x50 at (0, 25); fill takes 1, so 200x100 at (-50, 0).
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = img.width * s, h = img.height * s;
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default:
        break;
    }
    // The other modes keep the image's size. It starts centred and each case moves one or both
    // axes: a 40x20 image in 100x100 starts at (30, 40), Top makes it (30, 0) and BottomRight (60,
    // 80).
    double x = b.midX() - img.width / 2, y = b.midY() - img.height / 2;
    switch (mode) {
    case ContentMode::Top:
        y = b.minY();
        break;
    case ContentMode::Bottom:
        y = b.maxY() - img.height;
        break;
    case ContentMode::Left:
        x = b.minX();
        break;
    case ContentMode::Right:
        x = b.maxX() - img.width;
        break;
    case ContentMode::TopLeft:
        x = b.minX(), y = b.minY();
        break;
    case ContentMode::TopRight:
        x = b.maxX() - img.width, y = b.minY();
        break;
    case ContentMode::BottomLeft:
        x = b.minX(), y = b.maxY() - img.height;
        break;
    case ContentMode::BottomRight:
        x = b.maxX() - img.width, y = b.maxY() - img.height;
        break;
    default:
        break;
    }
    return {x, y, img.width, img.height};
}

} // namespace portico::ui
