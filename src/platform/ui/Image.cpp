/*
 * Turns files, encoded bytes, raw pixels and Cairo surfaces into immutable pictures, and pictures
 * back into PNG, JPEG or Cairo drawing. Each picture is a list of frames, and each frame owns one
 * gdk-pixbuf holding straight (non-premultiplied) colour. The factories return nullptr rather than
 * a picture without frames, and the accessors and encoders rely on that when they take the first
 * frame unchecked. Edits such as scaling or tinting build a new picture and leave the source
 * untouched. Drawing goes the other way through a premultiplied copy that each frame makes once,
 * and painting on a canvas ends in fromSurface, which converts premultiplied pixels back to
 * straight ones.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Log.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

namespace portico::ui {

// One picture of an image with its display time. The destructor drops the single pixbuf reference
// the frame holds, so whoever fills in pixbuf must hand over a reference of its own.
struct Image::Frame {
    GdkPixbuf* pixbuf = nullptr; // owned reference
    double delay = 0;            // seconds
    ~Frame() {
        if (pixbuf) g_object_unref(pixbuf);
    }

    // The pixels as Cairo draws them (premultiplied ARGB32, rows of width * 4 bytes), converted at
    // the first draw and kept: the same image is drawn at every repaint of the screen.
    const std::vector<std::uint32_t>& premultiplied() const {
        // Images are shared between threads, so two first draws may meet here: one converts while
        // the other waits, and afterwards the vector is no longer written. The returned reference
        // lives as long as the frame.
        std::call_once(m_converted, [this] { m_premultiplied = premultiply(pixbuf); });
        return m_premultiplied;
    }

private:
    // Output rows are packed without padding, while the pixbuf's rows are istride bytes apart, so
    // the two sides are indexed separately. Draw passes w * 4 as the stride and depends on this
    // packing.
    static std::vector<std::uint32_t> premultiply(GdkPixbuf* pb) {
        const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
        const int n = gdk_pixbuf_get_n_channels(pb), istride = gdk_pixbuf_get_rowstride(pb);
        const guint8* in = gdk_pixbuf_read_pixels(pb);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const guint8* s = in + y * istride;
            std::uint32_t* d = out.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                // Three-channel pixbufs have no alpha byte; they count as opaque, which leaves
                // their colours unchanged below.
                std::uint32_t a = n == 4 ? s[x * n + 3] : 255;
                // Integer division rounds down: a red of 200 at alpha 128 becomes 200 * 128 / 255
                // = 100. No channel can exceed alpha, as Cairo's premultiplied format requires.
                std::uint32_t r = s[x * n] * a / 255, g = s[x * n + 1] * a / 255, b = s[x * n + 2] * a / 255;
                d[x] = a << 24 | r << 16 | g << 8 | b;
            }
        }
        return out;
    }

    // Mutable because the conversion happens inside a const draw; it is a cache and does not
    // change what the image shows.
    mutable std::once_flag m_converted;
    mutable std::vector<std::uint32_t> m_premultiplied;
};

namespace {

// Takes over the caller's reference to the pixbuf without adding one. Pass a new pixbuf, a copy,
// or one referenced for this call, never a borrowed pointer.
std::shared_ptr<Image::Frame> makeFrame(GdkPixbuf* adopted, double delay) {
    auto f = std::make_shared<Image::Frame>();
    f->pixbuf = adopted;
    f->delay = delay;
    return f;
}

double scaleFromName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "@3x") == 0) return 3;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0) return 2;
    return 1;
}

// Layout is compared before content, because equal bytes mean equal pictures only when size,
// channels and row stride agree.
bool samePixels(GdkPixbuf* a, GdkPixbuf* b) {
    if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
        gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
        gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b) ||
        gdk_pixbuf_get_rowstride(a) != gdk_pixbuf_get_rowstride(b))
        return false;
    guint la = 0, lb = 0;
    const guint8* pa = gdk_pixbuf_get_pixels_with_length(a, &la);
    const guint8* pb = gdk_pixbuf_get_pixels_with_length(b, &lb);
    return la == lb && std::memcmp(pa, pb, la) == 0;
}

// All frames of an animation, each composited as shown, with its delay. A looping animation is
// followed until its first frame comes round again.
std::vector<std::shared_ptr<Image::Frame>> framesOf(GdkPixbufAnimation* anim) {
    std::vector<std::shared_ptr<Image::Frame>> frames;
    if (gdk_pixbuf_animation_is_static_image(anim)) {
        GdkPixbuf* still = gdk_pixbuf_animation_get_static_image(anim);
        // The animation keeps its still picture, so the frame gets a copy that outlives it. A
        // delay of 0 marks a picture with no timing.
        if (still) frames.push_back(makeFrame(gdk_pixbuf_copy(still), 0));
        return frames;
    }
    // GTimeVal and the iterator calls taking it are deprecated in GLib; the guards silence those
    // warnings for this stretch only.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal t{0, 0};
    // Time here is simulated: the iterator starts at 0 and the loop moves t on by each frame's
    // delay, so decoding does not wait for real time.
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(anim, &t);
    // Bounds the loop and the memory for animations whose first frame never comes back.
    const int kMaxFrames = 1000;
    for (int i = 0; i < kMaxFrames; ++i) {
        GdkPixbuf* pb = gdk_pixbuf_animation_iter_get_pixbuf(iter);
        if (!pb) break;
        int delayMs = gdk_pixbuf_animation_iter_get_delay_time(iter);
        // Seeing the first frame again means the loop has wrapped. The check comes before the
        // push, so the repeat is not stored; front() exists because each earlier pass stored a
        // frame.
        if (i > 0 && samePixels(pb, frames.front()->pixbuf)) break;
        // The iterator owns its pixbuf and may reuse it when it advances, hence the copy. Delays
        // arrive in milliseconds: 100 is stored as 0.1 seconds.
        frames.push_back(makeFrame(gdk_pixbuf_copy(pb), delayMs < 0 ? 0 : delayMs / 1000.0));
        // A negative delay means the frame stays up for good, so nothing follows it; it was stored
        // with delay 0.
        if (delayMs < 0) break;
        // The clock steps at least 10 ms, or a frame with delay 0 would leave t in place. Only the
        // simulated clock is raised; the stored delay stays as read. GLib counts in microseconds,
        // so 10 ms is added as 10000.
        g_time_val_add(&t, static_cast<glong>(std::max(delayMs, 10)) * 1000);
        if (!gdk_pixbuf_animation_iter_advance(iter, &t)) {
            // The same frame is still showing; keep stepping until it changes.
            continue;
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(iter);
    return frames;
}

// Saves one pixbuf in the named gdk-pixbuf format with at most one option; a null key means no
// option. The option list is variadic and must end in nullptr. Failure gives an empty vector, and
// the error text is dropped.
std::vector<std::uint8_t> encode(GdkPixbuf* pb, const char* type, const char* key, const char* value) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean ok = key ? gdk_pixbuf_save_to_buffer(pb, &buffer, &size, type, &error, key, value, nullptr)
                      : gdk_pixbuf_save_to_buffer(pb, &buffer, &size, type, &error, nullptr);
    std::vector<std::uint8_t> out;
    if (ok)
        out.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    if (error) g_error_free(error);
    g_free(buffer);
    return out;
}

} // namespace

namespace {

// Widens before multiplying, as 65536 x 65536 would overflow an int. The limit itself is allowed:
// 4096 x 4096 passes, 4097 x 4096 is refused and logged.
bool withinPixelLimit(int width, int height) {
    if (static_cast<std::int64_t>(width) * height <= Image::kMostPixels) return true;
    log::warn("image",
              "refused a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    return false;
}

} // namespace

Image::~Image() = default;

std::shared_ptr<Image> Image::fromFile(const std::string& path) {
    // The header alone says how large the picture is.
    int width = 0, height = 0;
    // Also fails for a file that is missing or in a format gdk-pixbuf does not know, so those end
    // here without a decode.
    if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return nullptr;
    if (!withinPixelLimit(width, height)) return nullptr;
    GError* error = nullptr;
    GdkPixbufAnimation* anim = gdk_pixbuf_animation_new_from_file(path.c_str(), &error);
    if (!anim) {
        if (error) g_error_free(error);
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Image> img(new Image);
    img->m_frames = framesOf(anim);
    img->m_scale = scaleFromName(path);
    // The frames hold their own copies, so the animation can go now.
    g_object_unref(anim);
    if (img->m_frames.empty()) return nullptr;
    return img;
}

// Decodes through a loader so that the size can be checked as soon as the header is parsed, before
// the pixels are. A scale that is zero, negative or NaN becomes 1.
std::shared_ptr<Image> Image::fromData(const std::vector<std::uint8_t>& bytes, double scale) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // Lives on this stack frame and is written by the signal handler, which can run only during
    // the write and close calls below.
    bool refused = false;
    g_signal_connect(loader, "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader* l, int width, int height, gpointer refusedFlag) {
                         if (withinPixelLimit(width, height)) return;
                         *static_cast<bool*>(refusedFlag) = true;
                         gdk_pixbuf_loader_set_size(l, 0, 0); // stops the loader before it decodes
                     }),
                     &refused);
    const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    // Closing is done even after a failed write, because a loader must be closed before its last
    // reference goes. It also reports data that stopped too early.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbufAnimation* anim =
        written && closed && !refused ? gdk_pixbuf_loader_get_animation(loader) : nullptr;
    // The loader owns the animation it returns; without this extra reference the unref of the
    // loader would free it.
    if (anim) g_object_ref(anim);
    g_object_unref(loader);
    if (!anim) return nullptr;
    std::shared_ptr<Image> img(new Image);
    img->m_frames = framesOf(anim);
    img->m_scale = scale > 0 ? scale : 1.0;
    g_object_unref(anim);
    if (img->m_frames.empty()) return nullptr;
    return img;
}

std::shared_ptr<Image> Image::fromData(const std::string& bytes, double scale) {
    return fromData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), scale);
}

std::shared_ptr<Image> Image::fromRGBA(int width, int height, const std::vector<std::uint8_t>& rgba,
                                       double scale) {
    // Rejects buffers that are too short, and ignores bytes beyond the last row. A 2 x 2 picture
    // needs 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pb) return nullptr;
    int stride = gdk_pixbuf_get_rowstride(pb);
    guint8* px = gdk_pixbuf_get_pixels(pb);
    // Copied row by row because the pixbuf may pad its rows beyond width * 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(px + y * stride, rgba.data() + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    std::shared_ptr<Image> img(new Image);
    img->m_frames.push_back(makeFrame(pb, 0));
    img->m_scale = scale > 0 ? scale : 1.0;
    return img;
}

// Rounds to whole pixels with a minimum of one each way: 10.5 points at scale 2 gives 21 pixels,
// and an empty size still gives a 1 x 1 picture.
std::shared_ptr<Image> Image::filled(Size size, Color color, double scale) {
    if (scale <= 0) scale = 1;
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    if (!pb) return nullptr;
    gdk_pixbuf_fill(pb, color.rgba8());
    std::shared_ptr<Image> img(new Image);
    img->m_frames.push_back(makeFrame(pb, 0));
    img->m_scale = scale;
    return img;
}

// Joins the frames of all given images into one animation. An image that is itself animated
// contributes all its frames, whose own delays are replaced by an equal share: three stills and a
// two-frame image over 1 second give five frames of 0.2 seconds. Null entries are skipped, the
// scale comes from the first image present, and no frames at all gives nullptr.
std::shared_ptr<Image> Image::animated(std::vector<std::shared_ptr<Image>> frames, double duration) {
    std::shared_ptr<Image> img(new Image);
    std::size_t count = 0;
    for (auto& f : frames)
        if (f) count += f->m_frames.size();
    if (count == 0) return nullptr;
    double each = duration > 0 ? duration / static_cast<double>(count) : 0;
    for (auto& f : frames) {
        if (!f) continue;
        if (img->m_frames.empty()) img->m_scale = f->m_scale;
        for (auto& fr : f->m_frames)
            img->m_frames.push_back(makeFrame(gdk_pixbuf_copy(fr->pixbuf), each));
    }
    return img;
}

int Image::pixelWidth() const {
    return gdk_pixbuf_get_width(m_frames.front()->pixbuf);
}
int Image::pixelHeight() const {
    return gdk_pixbuf_get_height(m_frames.front()->pixbuf);
}
bool Image::hasAlpha() const {
    return gdk_pixbuf_get_has_alpha(m_frames.front()->pixbuf);
}
Size Image::size() const {
    return {pixelWidth() / m_scale, pixelHeight() / m_scale};
}

double Image::frameDuration(std::size_t index) const {
    return index < m_frames.size() ? m_frames[index]->delay : 0;
}

double Image::duration() const {
    double total = 0;
    for (auto& f : m_frames)
        total += f->delay;
    return total;
}

// The result is a still with its own pixel copy and delay 0, at this image's scale; an index past
// the end gives nullptr.
std::shared_ptr<Image> Image::frameImage(std::size_t index) const {
    if (index >= m_frames.size()) return nullptr;
    std::shared_ptr<Image> img(new Image);
    img->m_frames.push_back(makeFrame(gdk_pixbuf_copy(m_frames[index]->pixbuf), 0));
    img->m_scale = m_scale;
    return img;
}

// Returns straight colour as stored in the pixbuf. Coordinates are pixels, not points, and
// anything outside the frame gives a default Color.
Color Image::pixelAt(int x, int y, std::size_t frame) const {
    if (frame >= m_frames.size()) return {};
    GdkPixbuf* pb = m_frames[frame]->pixbuf;
    if (x < 0 || y < 0 || x >= gdk_pixbuf_get_width(pb) || y >= gdk_pixbuf_get_height(pb)) return {};
    int n = gdk_pixbuf_get_n_channels(pb);
    const guint8* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * n;
    return Color::rgb255(p[0], p[1], p[2], n == 4 ? p[3] / 255.0 : 1.0);
}

std::vector<std::uint8_t> Image::pngData() const {
    return encode(m_frames.front()->pixbuf, "png", nullptr, nullptr);
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    // NaN is replaced before the clamp, which would let it through to lround. The encoder gets
    // whole percents from 1 to 100: 0.8 becomes 80, 0 becomes 1, NaN becomes 100.
    int q = static_cast<int>(std::lround(std::clamp(std::isnan(quality) ? 1.0 : quality, 0.0, 1.0) * 100));
    std::string value = std::to_string(std::max(q, 1));
    GdkPixbuf* pb = m_frames.front()->pixbuf;
    // JPEG has no alpha: flatten onto white, as the phone's encoder does.
    if (gdk_pixbuf_get_has_alpha(pb)) {
        int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
        // Composites over a checkerboard whose two colours are both white, so the check size of 8
        // has no visible effect. Source and target sizes match, so nothing is resampled.
        GdkPixbuf* flat =
            gdk_pixbuf_composite_color_simple(pb, w, h, GDK_INTERP_NEAREST, 255, 8, 0xFFFFFFFF, 0xFFFFFFFF);
        GdkPixbuf* rgb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
        std::vector<std::uint8_t> out;
        if (flat && rgb) {
            for (int y = 0; y < h; ++y) {
                const guint8* s = gdk_pixbuf_read_pixels(flat) + y * gdk_pixbuf_get_rowstride(flat);
                guint8* d = gdk_pixbuf_get_pixels(rgb) + y * gdk_pixbuf_get_rowstride(rgb);
                // The composite has four channels like its source, the JPEG input three: the
                // fourth byte of each pixel is left behind.
                for (int x = 0; x < w; ++x)
                    std::memcpy(d + x * 3, s + x * 4, 3);
            }
            out = encode(rgb, "jpeg", "quality", value.c_str());
        }
        if (flat) g_object_unref(flat);
        if (rgb) g_object_unref(rgb);
        return out;
    }
    return encode(pb, "jpeg", "quality", value.c_str());
}

bool Image::writePNG(const std::string& path) const {
    GError* error = nullptr;
    gboolean ok = gdk_pixbuf_save(m_frames.front()->pixbuf, path.c_str(), "png", &error, nullptr);
    if (error) g_error_free(error);
    return ok;
}

// Scales every frame to the same pixel size and keeps the delays; the aspect ratio follows the
// argument. For 50 points at scale 2 the frames become 100 pixels wide. One failed frame abandons
// the whole result.
std::shared_ptr<Image> Image::resized(Size points) const {
    int w = std::max(1, static_cast<int>(std::lround(points.width * m_scale)));
    int h = std::max(1, static_cast<int>(std::lround(points.height * m_scale)));
    std::shared_ptr<Image> img(new Image);
    img->m_scale = m_scale;
    for (auto& f : m_frames) {
        GdkPixbuf* pb = gdk_pixbuf_scale_simple(f->pixbuf, w, h, GDK_INTERP_BILINEAR);
        if (!pb) return nullptr;
        img->m_frames.push_back(makeFrame(pb, f->delay));
    }
    return img;
}

std::shared_ptr<Image> Image::tinted(Color color) const {
    std::shared_ptr<Image> img(new Image);
    img->m_scale = m_scale;
    std::uint32_t c = color.rgba8();
    // Unpacks the colour from a word with red in the top byte and alpha in the lowest.
    guint8 r = c >> 24, g = (c >> 16) & 0xFF, b = (c >> 8) & 0xFF, a = c & 0xFF;
    for (auto& f : m_frames) {
        GdkPixbuf* src = f->pixbuf;
        // Yields a new four-channel pixbuf, so the writes below do not touch this image. An opaque
        // source gets alpha 255 everywhere and turns into a solid block of the colour.
        GdkPixbuf* pb = gdk_pixbuf_add_alpha(src, FALSE, 0, 0, 0);
        if (!pb) return nullptr;
        int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb),
            stride = gdk_pixbuf_get_rowstride(pb);
        guint8* px = gdk_pixbuf_get_pixels(pb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                guint8* p = px + y * stride + x * 4;
                p[0] = r;
                p[1] = g;
                p[2] = b;
                // The picture's alpha is scaled by the colour's: 128 with a half-transparent 128
                // gives 64.
                p[3] = static_cast<guint8>(p[3] * a / 255);
            }
        img->m_frames.push_back(makeFrame(pb, f->delay));
    }
    return img;
}

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are converted as little-endian words");

// One premultiplied ARGB32 pixel (a native word) as the word whose bytes in memory are straight
// R, G, B, A. Opaque pixels, most of a screen, only change their byte order.
inline std::uint32_t straightRgba(std::uint32_t px) {
    const std::uint32_t a = px >> 24;
    // Alpha 0 must skip the division, and alpha 255 would not be changed by it.
    if (a != 255 && a != 0) {
        // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64)
        // / 128 = 128. The cap handles a channel larger than its alpha, which would otherwise
        // spill into the neighbouring byte.
        auto straight = [a](std::uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
        px = a << 24 | straight((px >> 16) & 0xFF) << 16 | straight((px >> 8) & 0xFF) << 8 |
             straight(px & 0xFF);
    }
    // Alpha and green stay put while red and blue trade places: 0xFF112233 becomes 0xFF332211,
    // which little-endian memory holds as 11 22 33 FF.
    return (px & 0xFF00FF00u) | ((px >> 16) & 0xFFu) | ((px & 0xFFu) << 16);
}

} // namespace

// Copies the pixels, so the surface stays the caller's and may be changed or destroyed afterwards.
std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    // Cairo may hold back drawing; its pixel memory is valid to read only after a flush.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) return nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
    if (!pb) return nullptr;
    // Premultiplied ARGB32 to straight RGBA, straight into the pixbuf's rows.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int ostride = gdk_pixbuf_get_rowstride(pb);
    guint8* pixels = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* o = pixels + static_cast<std::size_t>(y) * ostride;
        for (int x = 0; x < w; ++x, o += 4) {
            const std::uint32_t px = straightRgba(row[x]);
            // Writes through memcpy because the target is a byte buffer, not an array of words.
            std::memcpy(o, &px, sizeof px);
        }
    }
    std::shared_ptr<Image> img(new Image);
    img->m_frames.push_back(makeFrame(pb, 0));
    img->m_scale = scale > 0 ? scale : 1.0;
    return img;
}

std::shared_ptr<Image> Image::drawnWithAlpha(double alpha, BlendMode mode, double scale) const {
    if (m_frames.empty()) return nullptr;
    // Written as a negation so that NaN also falls back to this image's scale.
    if (!(scale > 0)) scale = m_scale;
    const Size points = size();
    return paintedWith(points, scale, [&](cairo_t* cr) {
        // Drawn into a group first, then painted with the alpha and the blend mode.
        cairo_push_group(cr);
        draw(cr, Rect{0, 0, points.width, points.height});
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, mode == BlendMode::Multiply ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER);
        // NaN counts as fully transparent, and it has to be caught before the clamp.
        cairo_paint_with_alpha(cr, std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0));
    });
}

// Callers who bring their own canvas to paintedOn can size it with this and match paintedWith:
// 10.4 points at scale 2 gives 21 pixels.
Image::PixelSize Image::pixelSizeFor(Size points, double scale) {
    return {std::max(1, static_cast<int>(std::lround(points.width * scale))),
            std::max(1, static_cast<int>(std::lround(points.height * scale)))};
}

std::shared_ptr<Image> Image::paintedWith(Size points, double scale,
                                          const std::function<void(cairo_t*)>& paint) {
    const PixelSize px = pixelSizeFor(points, scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
    // Cairo reports failure through an error surface rather than null, and that object needs
    // destroying too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto image = paintedOn(surface, scale, paint);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> Image::paintedOn(cairo_surface_t* canvas, double scale,
                                        const std::function<void(cairo_t*)>& paint) {
    cairo_t* cr = cairo_create(canvas);
    // Lets paint work in points; the canvas itself is in pixels.
    cairo_scale(cr, scale, scale);
    paint(cr);
    // The context is finished before the canvas is read back; the canvas is not destroyed here.
    cairo_destroy(cr);
    return fromSurface(canvas, scale);
}

std::shared_ptr<Image> Image::withScale(double scale) const {
    std::shared_ptr<Image> img(new Image);
    img->m_scale = scale > 0 ? scale : 1.0;
    // Frames share the pixbufs by reference, which works because pixels are not written once a
    // frame holds them. Each new frame still makes its own premultiplied copy when first drawn.
    for (auto& f : m_frames)
        img->m_frames.push_back(makeFrame(GDK_PIXBUF(g_object_ref(f->pixbuf)), f->delay));
    return img;
}

void Image::draw(cairo_t* cr, const Rect& dest, std::size_t frame) const {
    if (m_frames.empty() || dest.isEmpty()) return;
    // An index past the end shows the last frame.
    const Frame& f = *m_frames[std::min(frame, m_frames.size() - 1)];
    int w = gdk_pixbuf_get_width(f.pixbuf), h = gdk_pixbuf_get_height(f.pixbuf);
    cairo_save(cr);
    cairo_translate(cr, dest.minX(), dest.minY());
    // From here one user unit is one image pixel: 200 pixels drawn into 100 points scale by 0.5.
    // Width and height scale separately, so the picture stretches to fill dest.
    cairo_scale(cr, dest.width() / w, dest.height() / h);
    // The frame's pixels, converted once, lent to Cairo without a copy.
    const auto& pixels = f.premultiplied();
    // Cairo asks for a writable pointer, but the surface serves only as a source, so the
    // const_cast leads to no writes. The surface borrows the frame's vector and must not outlive
    // it.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.data())), CAIRO_FORMAT_ARGB32, w,
        h, w * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // Drops only this function's reference; the context still holds the surface as its source
    // until the restore brings back the previous one.
    cairo_surface_destroy(surface);
    cairo_restore(cr);
}

} // namespace portico::ui
