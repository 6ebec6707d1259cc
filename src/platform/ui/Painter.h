// Draws views with Cairo and Pango: backgrounds, corner radius, borders, shadows, alpha, transforms
// and clipping, texts, images by content mode, bars and indicators. The window host draws each
// view's own content with drawContent and its border with drawBorder; a PNG of any subtree is made
// without a display with renderPNG. Main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

typedef struct _cairo cairo_t;

namespace portico::ui {

class Painter {
public:
    // The view's own content (background, text, image, bar; not its border, subviews, shadow or
    // alpha) in its bounds coordinates on cr.
    static void drawContent(cairo_t* cr, View& view);
    // The colour drawContent fills the whole bounds with when that is all it draws (a view of no
    // kind with content of its own, square corners, no mask), so a host may draw it as a plain
    // rectangle; nothing otherwise, and for a clear background.
    static std::optional<Color> plainBackground(const View& view);
    // The view's layer border (width, colour, following the corner radius), drawn over its
    // subviews, in its bounds coordinates on cr; nothing when it has none.
    static void drawBorder(cairo_t* cr, View& view);
    static bool hasBorder(const View& view);
    // The view and its subtree, composited (alpha, shadow, clipping, transforms of the subviews),
    // in the view's bounds coordinates on cr.
    static void drawTree(cairo_t* cr, View& view);
    // A bitmap of the view's subtree (lays the tree out first). scale 0 means the screen's scale.
    static std::shared_ptr<Image> snapshot(View& view, double scale = 0);
    // Writes that bitmap as a PNG.
    static fnd::Status renderPNG(View& view, const std::string& path, double scale = 0);
};

inline fnd::Status renderPNG(View& view, const std::string& path, double scale = 0) {
    return Painter::renderPNG(view, path, scale);
}

} // namespace portico::ui
