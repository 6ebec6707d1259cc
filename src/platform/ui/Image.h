// An immutable bitmap (or the frames of an animated GIF) decoded with gdk-pixbuf. Sizes are in points:
// pixel size divided by scale. An Image is immutable and may be shared between threads; decoding a
// large file should run on a worker.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace portico::ui {

class Image {
public:
    struct Frame;

    // Pictures come from servers: one of more pixels than this is refused (with a log line) before
    // any of it is decoded. A phone screen's picture at its full resolution has under 6 million.
    static constexpr std::int64_t kMostPixels = 4096LL * 4096;

    // Reads a file; a name ending in "@2x"/"@3x" (before the extension) gives that scale.
    static std::shared_ptr<Image> fromFile(const std::string& path);
    static std::shared_ptr<Image> fromData(const std::vector<std::uint8_t>& bytes, double scale = 1.0);
    static std::shared_ptr<Image> fromData(const std::string& bytes, double scale = 1.0);
    // Non-premultiplied RGBA rows, width * 4 bytes each.
    static std::shared_ptr<Image> fromRGBA(int width, int height, const std::vector<std::uint8_t>& rgba,
                                           double scale = 1.0);
    // The pixels of a Cairo image surface (premultiplied ARGB32); nothing for another kind.
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale = 1.0);
    // What `paint` draws on a transparent canvas of `points` at `scale` (its context is in points);
    // nothing when no canvas can be made.
    static std::shared_ptr<Image> paintedWith(Size points, double scale,
                                              const std::function<void(cairo_t*)>& paint);
    // The same on a transparent ARGB32 image surface the caller provides (and keeps).
    static std::shared_ptr<Image> paintedOn(cairo_surface_t* canvas, double scale,
                                            const std::function<void(cairo_t*)>& paint);
    // The pixels of a canvas of `points` at `scale`: rounded, at least one each way.
    struct PixelSize {
        int width, height;
    };
    static PixelSize pixelSizeFor(Size points, double scale);
    // A size filled with one colour (pixels = size * scale).
    static std::shared_ptr<Image> filled(Size size, Color color, double scale = 1.0);
    // Frames of equal size with a duration each (seconds).
    static std::shared_ptr<Image> animated(std::vector<std::shared_ptr<Image>> frames, double duration);

    ~Image();

    Size size() const; // points
    double scale() const { return m_scale; }
    int pixelWidth() const;
    int pixelHeight() const;
    bool hasAlpha() const;

    // Animated images: frame count (1 for a still image), each frame's delay, the total duration.
    std::size_t frameCount() const { return m_frames.size(); }
    double frameDuration(std::size_t index) const;
    double duration() const;
    std::shared_ptr<Image> frameImage(std::size_t index) const;

    // The pixel at (x, y) of a frame, for tests and colour sampling.
    Color pixelAt(int x, int y, std::size_t frame = 0) const;

    // Encoders; empty on failure. JPEG quality is 0...1 as the phone takes it.
    std::vector<std::uint8_t> pngData() const;
    std::vector<std::uint8_t> jpegData(double quality) const;
    bool writePNG(const std::string& path) const;

    // A copy scaled to a size in points (bilinear), keeping the scale.
    std::shared_ptr<Image> resized(Size points) const;
    // A copy whose every pixel takes the colour, keeping its alpha (template rendering).
    std::shared_ptr<Image> tinted(Color color) const;
    // How drawnWithAlpha puts the image on its new, transparent canvas.
    enum class BlendMode { Normal, Multiply };
    // A new image of the same size in points at `scale` pixels per point (0: this image's scale),
    // not opaque, into which the first frame is drawn upright with the blend mode at the alpha.
    std::shared_ptr<Image> drawnWithAlpha(double alpha, BlendMode mode, double scale = 0) const;
    // A copy with another scale (same pixels).
    std::shared_ptr<Image> withScale(double scale) const;

    // Draws a frame stretched into dest (user-space units) on a Cairo context.
    void draw(cairo_t* cr, const Rect& dest, std::size_t frame = 0) const;

private:
    Image() = default;
    std::vector<std::shared_ptr<Frame>> m_frames;
    double m_scale = 1.0;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace portico::ui
