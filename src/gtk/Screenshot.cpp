/*
 * Draws GTK widgets into textures, saves them as PNG files and compares pictures. A delayed
 * screenshot goes from saveWindowScreenshotAfterNextFrame through afterNextFrame to the frame
 * clock, whose signal runs afterPaint; that calls saveWindowScreenshot, which uses renderWidget
 * and savePng. The state of the wait lives in a heap-allocated NextFrame that the signal handler
 * owns until it has run.
 */
#include "gtk/Screenshot.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace portico::gtk {

namespace {

fnd::Error screenshotError(std::string message) {
    return fnd::Error{"Screenshot", 1, std::move(message)};
}

// Created by afterNextFrame and freed by afterPaint. The window reference keeps the window valid
// until the callback has returned, and the handler id lets the callback disconnect itself.
struct NextFrame {
    GtkWindow* window = nullptr; // a reference of our own
    gulong handler = 0;
    std::function<void()> then;
};

void afterPaint(GdkFrameClock* clock, gpointer data) {
    std::unique_ptr<NextFrame> frame(static_cast<NextFrame*>(data));
    // Disconnecting before the callback makes it run for one frame only, even if it asks for
    // another frame itself.
    g_signal_handler_disconnect(clock, frame->handler);
    // An exception must not unwind through GTK's C code, which emits the signal, so it is logged
    // here.
    try {
        frame->then();
    } catch (const std::exception& e) {
        log::error("Screenshot", std::string("a picture after the next frame failed: ") + e.what());
    }
    g_object_unref(frame->window);
}

} // namespace

GdkTexture* renderWidget(GtkWidget* widget) {
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
    if (!gtk_widget_get_mapped(widget) || width <= 0 || height <= 0 || renderer == nullptr) {
        return nullptr;
    }
    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
    // This frees the snapshot as well, so it needs no release on either path. The node is null
    // when the widget drew nothing.
    g_autoptr(GskRenderNode) node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) {
        return nullptr;
    }
    // The viewport fixes the picture to the widget's own area; without it the node's bounds would
    // set the size, and a shadow reaching outside would enlarge it. The size is in logical pixels:
    // an 800 by 600 widget gives an 800 by 600 texture at scale factor 2 too.
    graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    return gsk_renderer_render_texture(renderer, node, &viewport);
}

bool isOneColour(GdkTexture* texture) {
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    // A texture without pixels counts as one colour.
    if (width <= 0 || height <= 0) {
        return true;
    }
    // The download writes four bytes per pixel with premultiplied alpha, so one 32-bit value holds
    // a pixel and a row of 100 pixels takes 400 bytes. Fully transparent pixels are all 0,
    // whatever colour lay beneath.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()),
                         static_cast<gsize>(width) * sizeof(std::uint32_t));
    for (std::uint32_t pixel : pixels) {
        if (pixel != pixels.front()) {
            return false;
        }
    }
    return true;
}

namespace {

std::vector<std::uint32_t> pixelsOf(GdkTexture* texture) {
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!pixels.empty())
        gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()),
                             static_cast<gsize>(width) * sizeof(std::uint32_t));
    return pixels;
}

// Compares the four bytes of the pixels one by one, alpha included. The limit itself still passes:
// 0x80 against 0x98 differs by 24 and is near, 0x80 against 0x99 differs by 25 and is not. The
// casts to int keep a negative difference from wrapping round.
bool nearColour(std::uint32_t a, std::uint32_t b) {
    constexpr int kChannelDifference = 24; // scaling and text smoothing differ a little
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > kChannelDifference || difference < -kChannelDifference) return false;
    }
    return true;
}

} // namespace

bool showSamePicture(GdkTexture* a, GdkTexture* b) {
    constexpr int kGrid = 48;
    constexpr double kSameShare = 0.97; // a few points may fall on an edge that scaling moved
    if (a == nullptr || b == nullptr) return false;
    const int aw = gdk_texture_get_width(a), ah = gdk_texture_get_height(a);
    const int bw = gdk_texture_get_width(b), bh = gdk_texture_get_height(b);
    if (aw <= 0 || ah <= 0 || bw <= 0 || bh <= 0) return false;
    const auto ap = pixelsOf(a);
    const auto bp = pixelsOf(b);
    const auto at = [](const std::vector<std::uint32_t>& p, int w, int h, double x, double y) {
        return p[static_cast<std::size_t>(static_cast<int>(y * h)) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(static_cast<int>(x * w))];
    };
    int same = 0;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            // Points lie at the centres of the grid cells, so the fractions stay strictly between
            // 0 and 1 and the truncated indexes stay inside the picture. At a width of 1000 the
            // columns run from 10 to 989, at 500 from 5 to 494.
            const double fx = (gx + 0.5) / kGrid, fy = (gy + 0.5) / kGrid;
            if (nearColour(at(ap, aw, ah, fx, fy), at(bp, bw, bh, fx, fy))) ++same;
        }
    // Of 48 * 48 = 2304 points at least 2235 must agree, so up to 69 may differ.
    return same >= kSameShare * kGrid * kGrid;
}

// renderWidget makes the same checks but answers each with nullptr; making them here first gives
// every case its own message.
fnd::Status saveWindowScreenshot(GtkWindow* window, const std::filesystem::path& file) {
    if (window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
        return screenshotError("the window is not shown");
    }
    GtkWidget* widget = GTK_WIDGET(window);
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) {
        return screenshotError("the window has no size");
    }
    if (gtk_native_get_renderer(GTK_NATIVE(window)) == nullptr) {
        return screenshotError("the window has no renderer");
    }
    g_autoptr(GdkTexture) texture = renderWidget(widget);
    if (texture == nullptr) {
        return screenshotError("the window could not be rendered");
    }

    return savePng(texture, file);
}

fnd::Status savePng(GdkTexture* texture, const std::filesystem::path& file) {
    g_autoptr(GBytes) png = gdk_texture_save_to_png_bytes(texture);
    gsize size = 0;
    // The data belongs to png, which outlives the write; the string_view only points into it.
    const auto* data = static_cast<const char*>(g_bytes_get_data(png, &size));
    fnd::Status written = fnd::writeFileAtomically(file.string(), std::string_view(data, size));
    if (!written) return screenshotError("cannot write " + file.string() + ": " + written.error().message);
    return fnd::Ok{};
}

bool afterNextFrame(GtkWindow* window, std::function<void()> then) {
    GdkFrameClock* clock = window != nullptr ? gtk_widget_get_frame_clock(GTK_WIDGET(window)) : nullptr;
    if (clock == nullptr) return false;
    auto frame = std::make_unique<NextFrame>();
    frame->window = GTK_WINDOW(g_object_ref(window));
    frame->then = std::move(then);
    // From here the signal handler owns the frame, and afterPaint takes it back into a unique_ptr.
    NextFrame* raw = frame.release();
    raw->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), raw);
    // An idle window may paint no further frame by itself, so one is requested; otherwise the
    // callback could wait indefinitely.
    gtk_widget_queue_draw(GTK_WIDGET(window));
    return true;
}

void saveWindowScreenshotAfterNextFrame(GtkWindow* window, const std::filesystem::path& file,
                                        std::function<void(fnd::Status)> done) {
    // The path and done are copied because the caller's may be gone by the time the frame is
    // painted. The window is a plain pointer, kept valid by the reference in NextFrame. If the
    // window is unmapped in the meantime, saveWindowScreenshot reports that through done.
    auto save = [window, file, done] {
        fnd::Status status = saveWindowScreenshot(window, file);
        if (done) done(status);
    };
    if (!afterNextFrame(window, save) && done) done(screenshotError("the window is not shown"));
}

} // namespace portico::gtk
