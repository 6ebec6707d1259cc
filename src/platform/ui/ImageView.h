// Shows an image by its content mode; an animated image (a GIF's frames, or a list of images)
// plays on the main queue's timers. Main queue only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cstdint>

namespace portico::ui {

class ImageView : public View {
public:
    ImageView() { setUserInteractionEnabled(false); }
    explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
    explicit ImageView(ImagePtr image);
    ~ImageView() override;
    std::string typeName() const override { return "ImageView"; }

    ImagePtr image() const { return m_image; }
    // An animated image starts playing at once, as on the phone.
    void setImage(ImagePtr image);
    ImagePtr highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool h);
    // Frames to cycle through with startAnimating (the duration defaults to 1/30 s per frame).
    void setAnimationImages(std::vector<ImagePtr> images);
    const std::vector<ImagePtr>& animationImages() const { return m_animationImages; }
    double animationDuration = 0;
    int animationRepeatCount = 0; // 0: forever

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != 0; }
    // The image shown now (the current frame of an animation) and, for a GIF, the frame index.
    ImagePtr displayedImage() const;
    std::size_t currentFrame() const { return m_frame; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void didMoveToSuperview() override;
    void describeExtra(std::string& out) const override;

private:
    std::size_t frameCount() const;
    double frameDelay(std::size_t index) const;
    void scheduleNext();

    ImagePtr m_image;
    ImagePtr m_highlightedImage;
    bool m_highlighted = false;
    std::vector<ImagePtr> m_animationImages;
    std::size_t m_frame = 0;
    int m_loops = 0;
    std::uint64_t m_timer = 0;
    bool m_startPending = false;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

// Where an image of a size goes in a rectangle for a content mode (aspect fill may overflow).
Rect imageRectForContentMode(ContentMode mode, Size imageSize, const Rect& bounds);

} // namespace portico::ui
