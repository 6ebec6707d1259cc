// What the window shows, read from its picture as the next frame draws it (web content included).
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

namespace portico::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Each channel within 16 of the other's.
bool near(const std::optional<Rgb>& a, Rgb b);
// "r,g,b", or "no picture".
std::string describe(const std::optional<Rgb>& a);

// The window's next picture; nothing when none came within 10 s.
class WindowPicture {
public:
    // `pointsWide`: the window's width in points (the picture may be drawn at a larger scale).
    static std::optional<WindowPicture> take(GtkWindow* window, double pointsWide = 375);

    // The colour at a point given in points (nothing outside the picture).
    std::optional<Rgb> at(double x, double y) const;

private:
    WindowPicture(std::shared_ptr<GdkPixbuf> pixbuf, double scale)
        : m_pixbuf(std::move(pixbuf)), m_scale(scale) {}
    std::shared_ptr<GdkPixbuf> m_pixbuf;
    double m_scale = 1;
};

// The colour of one point of the window's next picture.
std::optional<Rgb> windowPixel(GtkWindow* window, double x, double y, double pointsWide = 375);

} // namespace portico::testing
