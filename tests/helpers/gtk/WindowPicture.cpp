/*
 * Turns a window screenshot into a pixel buffer that tests can query by point. take() passes the
 * picture through a temporary file and derives the scale from its width; at() uses that scale to
 * find the pixel. Failures come back as an empty optional, which near() treats as no match.
 */
#include "helpers/gtk/WindowPicture.h"

#include "gtk/Screenshot.h"
#include "support/MainLoop.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace portico::testing {

// A channel of 240 matches 255 (15 apart) but not 256 - 17 = 239.
bool near(const std::optional<Rgb>& a, Rgb b) {
    return a && std::abs(a->r - b.r) < 16 && std::abs(a->g - b.g) < 16 && std::abs(a->b - b.b) < 16;
}

std::string describe(const std::optional<Rgb>& a) {
    return a ? std::to_string(a->r) + "," + std::to_string(a->g) + "," + std::to_string(a->b) : "no picture";
}

std::optional<WindowPicture> WindowPicture::take(GtkWindow* window, double pointsWide) {
    char pattern[] = "/tmp/portico-picture-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) return std::nullopt;
    // Only the unique name is needed; the screenshot is written by path.
    close(fd);
    const std::string shot = pattern;
    auto status = support::awaitAnswer<fnd::Status>(
        [&](auto done) { gtk::saveWindowScreenshotAfterNextFrame(window, shot, done); },
        std::chrono::seconds(10));
    GdkPixbuf* pixbuf = status && status->ok() ? gdk_pixbuf_new_from_file(shot.c_str(), nullptr) : nullptr;
    std::filesystem::remove(shot);
    if (!pixbuf) return std::nullopt;
    // A picture 750 pixels wide for 375 points gives scale 2, so at(10, 5) reads pixel (20, 10).
    const double scale = gdk_pixbuf_get_width(pixbuf) / pointsWide;
    return WindowPicture(std::shared_ptr<GdkPixbuf>(pixbuf, g_object_unref), scale);
}

std::optional<Rgb> WindowPicture::at(double x, double y) const {
    const int px = static_cast<int>(x * m_scale), py = static_cast<int>(y * m_scale);
    GdkPixbuf* pixbuf = m_pixbuf.get();
    if (!pixbuf || px < 0 || py < 0 || px >= gdk_pixbuf_get_width(pixbuf) ||
        py >= gdk_pixbuf_get_height(pixbuf))
        return std::nullopt;
    // Rows may be padded, so the row offset uses the rowstride, not width times channels.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + py * gdk_pixbuf_get_rowstride(pixbuf) +
                      px * gdk_pixbuf_get_n_channels(pixbuf);
    return Rgb{p[0], p[1], p[2]};
}

std::optional<Rgb> windowPixel(GtkWindow* window, double x, double y, double pointsWide) {
    auto picture = WindowPicture::take(window, pointsWide);
    return picture ? picture->at(x, y) : std::nullopt;
}

} // namespace portico::testing
