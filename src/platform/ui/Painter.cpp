/*
 * Paints a view and everything under it with cairo and pango. drawTree walks the tree from back to
 * front: a view's shadow and own content first, then its subviews, then its border, with a
 * translucent view composited as one group. The drawing helpers work in the coordinates of the
 * view's bounds, and drawContent picks one by the view's dynamic type. snapshot lays the view out,
 * runs drawTree on a canvas kept per thread and returns an image; renderPNG writes that image to a
 * file. The helpers change the context's colour, line width and path freely, so the save and
 * restore pairs around them must stay balanced.
 */
#include "platform/ui/Painter.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Indicators.h"
#include "platform/ui/InkBounds.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace portico::ui {

namespace {

void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Adds the outline to the current path and leaves filling, stroking or clipping to the caller. The
// radius is held to half the shorter side, so 8 on a 40 by 10 rectangle becomes 5 and gives a
// pill; zero or less gives plain corners.
void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the arc. Between the corners that joining line is wanted: it makes the straight
    // sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, const Rect& r, const Color& c, double radius = 0) {
    if (c.isClear() || r.isEmpty()) return;
    setColor(cr, c);
    roundedRect(cr, r, radius);
    cairo_fill(cr);
}

// Lays out and draws a text in a rectangle, vertically centred unless top is set.
void drawText(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& r,
              int lines, LineBreakMode mode, TextAlignment align, bool top = false) {
    if (text.empty() || r.width() <= 0 || color.isClear()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    configureLayout(layout, text, font, r.width(), lines, mode, align);
    // A single-line label never wraps; it truncates.
    if (lines == 1) pango_layout_set_height(layout, -1);
    // With no ellipsis the layout may break into several lines. The code below measures and draws
    // just the first, so words that do not fit are dropped without a mark.
    if (lines == 1 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap)) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, -1);
    }
    if (align == TextAlignment::Natural || align == TextAlignment::Left)
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    // Pango measures in PANGO_SCALE units, 1024 to a point, so each extent is divided before it
    // meets a cairo coordinate: 20480 becomes 20.
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double h = logical.height / double(PANGO_SCALE);
    // The height of the whole layout would centre a line that broke too high. With two 20-point
    // lines in a 44-point rectangle, a height of 40 puts y at 2, while the first line's own 20
    // puts it at 12.
    if (lines == 1) {
        // Only the first line shows.
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
        if (first) {
            PangoRectangle lr;
            pango_layout_line_get_extents(first, nullptr, &lr);
            h = lr.height / double(PANGO_SCALE);
        }
    }
    double y = top ? r.minY() : r.minY() + (r.height() - h) / 2;
    cairo_save(cr);
    // The clip is one point larger on each side, which leaves room for glyph ink that reaches
    // slightly past the rectangle. Text taller than the rectangle gets a y above it and loses an
    // equal part at top and bottom.
    cairo_rectangle(cr, r.minX() - 1, r.minY() - 1, r.width() + 2, r.height() + 2);
    cairo_clip(cr);
    setColor(cr, color);
    cairo_move_to(cr, r.minX(), y);
    if (lines == 1) {
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
        if (first) {
            PangoRectangle lr;
            pango_layout_line_get_extents(first, nullptr, &lr);
            // pango_cairo_show_layout_line places the baseline at the current point, whereas
            // pango_cairo_show_layout takes the top-left corner. The baseline is therefore added
            // to y here but not in the branch below.
            double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
            double x = r.minX();
            double lw = lr.width / double(PANGO_SCALE);
            if (align == TextAlignment::Center) x = r.minX() + (r.width() - lw) / 2;
            if (align == TextAlignment::Right) x = r.maxX() - lw;
            cairo_move_to(cr, x - lr.x / double(PANGO_SCALE), y + baseline);
            pango_cairo_show_layout_line(cr, first);
        }
    } else {
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

void drawImage(cairo_t* cr, const Image& img, ContentMode mode, const Rect& bounds, std::size_t frame = 0) {
    Rect dest = imageRectForContentMode(mode, img.size(), bounds);
    img.draw(cr, dest, frame);
}

void drawLabel(cairo_t* cr, Label& l) {
    Color c = l.isHighlighted() && l.highlightedTextColor ? *l.highlightedTextColor : l.textColor();
    drawText(cr, l.text(), l.effectiveFont(), c, l.bounds(), l.numberOfLines(), l.lineBreakMode(),
             l.textAlignment());
}

void drawProgress(cairo_t* cr, ProgressView& p) {
    Rect b = p.bounds();
    Color track = p.trackTintColor ? *p.trackTintColor : Color::rgb255(182, 182, 182, 0.6);
    Color fill = p.progressTintColor ? *p.progressTintColor : p.tintColor();
    fillRect(cr, b, track);
    Rect done = b;
    // Shares the left edge and height of the track: a 200-point bar at progress 0.25 is filled for
    // 50 points. Any rounding of the ends comes from the clip drawContent sets for the corner
    // radius.
    done.size.width = b.width() * p.progress();
    fillRect(cr, done, fill);
}

void drawActivity(cairo_t* cr, ActivityIndicatorView& a) {
    if (!a.isAnimating() && a.hidesWhenStopped) return;
    Rect b = a.bounds();
    double r = std::min(b.width(), b.height()) / 2;
    Color c = a.effectiveColor();
    cairo_save(cr);
    cairo_translate(cr, b.midX(), b.midY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.5, r * 0.18));
    for (int i = 0; i < 12; ++i) {
        // Age counts how many steps ago the bright spoke was at i; adding 12 keeps the remainder
        // from going negative. At phase 3, spoke 3 has age 0 and full alpha, spoke 2 has age 1 and
        // 13/14 of it, and spoke 4 has age 11 and 3/14, so the tail fades without vanishing.
        int age = (a.phase() - i + 12) % 12;
        setColor(cr, c.withAlpha(c.alpha * (1.0 - age / 14.0)));
        // Spokes are 30 degrees apart, and the quarter turn taken off makes spoke 0 point straight
        // up.
        double angle = i * M_PI / 6 - M_PI / 2;
        cairo_move_to(cr, std::cos(angle) * r * 0.5, std::sin(angle) * r * 0.5);
        cairo_line_to(cr, std::cos(angle) * r * 0.95, std::sin(angle) * r * 0.95);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawPageControl(cairo_t* cr, PageControl& p) {
    long n = p.numberOfPages();
    if (n <= 0 || (n == 1 && p.hidesForSinglePage)) return;
    Rect b = p.bounds();
    Size s = p.sizeForNumberOfPages(n);
    // The 3.5 is the dot radius: it moves from the row's left edge to the centre of the first dot.
    // Centres are 16 apart, so three dots span 39 points.
    double x = b.midX() - s.width / 2 + 3.5;
    Color off = p.pageIndicatorTintColor ? *p.pageIndicatorTintColor : Color::white(1, 0.2);
    Color on = p.currentPageIndicatorTintColor ? *p.currentPageIndicatorTintColor : Color::whiteColor();
    for (long i = 0; i < n; ++i) {
        setColor(cr, i == p.currentPage() ? on : off);
        cairo_arc(cr, x + i * 16.0, b.midY(), 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void drawTextField(cairo_t* cr, TextField& f) {
    Rect b = f.bounds();
    switch (f.borderStyle) {
    case TextBorderStyle::RoundedRect:
        fillRect(cr, b, Color::whiteColor(), 5);
        setColor(cr, Color::white(0.8));
        cairo_set_line_width(cr, 0.5);
        // A stroke is centred on its path, so the path is inset by half the line width to keep the
        // whole outline inside the bounds. The Line and Bezel case does the same with 0.5 for its
        // one-point line.
        roundedRect(cr, b.insetBy(0.25, 0.25), 5);
        cairo_stroke(cr);
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        setColor(cr, Color::white(0.6));
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, b.minX() + 0.5, b.minY() + 0.5, b.width() - 1, b.height() - 1);
        cairo_stroke(cr);
        break;
    case TextBorderStyle::None:
        break;
    }
    double pad = f.borderStyle == TextBorderStyle::None ? 0 : 7;
    // Side views push the text in on top of the border's padding: with a rounded border and a left
    // view 20 wide, the text starts 27 points in. The insets run top, left, bottom, right.
    Rect r = b.inset(
        {0, pad + (f.leftView ? f.leftView->width() : 0), 0, pad + (f.rightView ? f.rightView->width() : 0)});
    if (f.text().empty())
        drawText(cr, f.placeholder(), f.font(), f.placeholderColor ? *f.placeholderColor : Color::white(0.7),
                 r, 1, LineBreakMode::TruncateTail, f.textAlignment);
    else
        drawText(cr, f.displayText(), f.font(), f.textColor(), r, 1, LineBreakMode::Clip, f.textAlignment);
}

void drawTextView(cairo_t* cr, TextView& tv) {
    if (tv.text().empty()) return;
    EdgeInsets in = tv.textContainerInset;
    PangoLayout* layout = tv.createLayout(tv.bounds().width() - in.left - in.right);
    // The layout was created without this context, so it has to be brought in line with the
    // context's transform and font settings before it is shown.
    pango_cairo_update_layout(cr, layout);
    setColor(cr, tv.textColor());
    // Measured from coordinate zero and not from the bounds' origin, so moving that origin scrolls
    // the text. The layout is owned here and is released after drawing.
    cairo_move_to(cr, in.left, in.top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void drawAccessory(cairo_t* cr, TableViewCell& cell) {
    if (cell.accessoryView || cell.accessoryType == TableViewCellAccessory::None) return;
    Rect b = cell.bounds();
    // The mark is anchored 23 points from the right edge. In a cell 320 by 44 with its origin at
    // zero, x is 297 and y is 22, and the chevron runs from (298, 15.5) to its tip at (304, 22)
    // and back to (298, 28.5).
    double x = b.maxX() - 15 - 8, y = b.midY();
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (cell.accessoryType == TableViewCellAccessory::DisclosureIndicator) {
        setColor(cr, Color::rgb255(199, 199, 204));
        cairo_move_to(cr, x + 1, y - 6.5);
        cairo_line_to(cr, x + 7, y);
        cairo_line_to(cr, x + 1, y + 6.5);
    } else {
        setColor(cr, cell.tintColor());
        cairo_move_to(cr, x - 4, y);
        cairo_line_to(cr, x, y + 5);
        cairo_line_to(cr, x + 8, y - 6);
    }
    cairo_stroke(cr);
}

// Shared by the bar and the backdrop above it so that both show the same background; bg is the
// rectangle of whichever view is being painted.
void drawBarBackground(cairo_t* cr, NavigationBar& bar, const Rect& bg) {
    if (bar.backgroundImage) {
        bar.backgroundImage->draw(cr, bg);
    } else {
        Color c = bar.barTintColor ? *bar.barTintColor : Color::white(0.97);
        // Only the default colour is thinned to 0.94. A barTintColor is used exactly as given,
        // whatever the translucent flag says.
        if (bar.translucent && c.alpha >= 1 && !bar.barTintColor) c = c.withAlpha(0.94);
        fillRect(cr, bg, c);
    }
}

void drawNavigationBar(cairo_t* cr, NavigationBar& bar) {
    Rect b = bar.bounds();
    drawBarBackground(cr, bar, b);
    if (bar.shadowHidden) return;
    if (bar.shadowImage) {
        // An image with no height draws nothing, and since it is set, the default hairline is
        // skipped too.
        if (bar.shadowImage->size().height > 0)
            bar.shadowImage->draw(cr, {b.minX(), b.maxY() - bar.shadowImage->size().height, b.width(),
                                       bar.shadowImage->size().height});
    } else {
        // The hairline sits on the bar's last half point, so hosts that clip to the frame show it.
        fillRect(cr, {b.minX(), b.maxY() - 0.5, b.width(), 0.5}, Color::white(0, 0.3));
    }
}

void drawTabBar(cairo_t* cr, TabBar& bar) {
    Rect b = bar.bounds();
    if (bar.backgroundImage)
        bar.backgroundImage->draw(cr, b);
    else
        fillRect(cr, b, bar.barTintColor ? *bar.barTintColor : Color::white(0.97));
    // Same rules as for the navigation bar's shadow, but the line runs along the top edge, where
    // this bar meets the content.
    if (bar.shadowImage) {
        if (bar.shadowImage->size().height > 0)
            bar.shadowImage->draw(cr, {b.minX(), b.minY(), b.width(), bar.shadowImage->size().height});
    } else {
        fillRect(cr, {b.minX(), b.minY(), b.width(), 0.5}, Color::white(0, 0.3));
    }
}

void drawShadow(cairo_t* cr, View& v) {
    if (v.shadowOpacity() <= 0 || v.shadowColor().isClear()) return;
    Rect b = v.bounds().offsetBy(v.shadowOffset().width, v.shadowOffset().height);
    double blur = v.shadowRadius();
    Color c = v.shadowColor();
    double a = c.alpha * v.shadowOpacity();
    // A soft edge made of growing, fainter outlines.
    int steps = std::max(1, static_cast<int>(std::ceil(blur)));
    // The layers go from largest to smallest with equal alpha, and the softness comes from their
    // overlap. For a radius of 4 and alpha 0.5 there are five layers of 0.16, grown by 4 down to
    // 0: the outer rim gets one layer, while the middle gets all five and reaches about 0.58. A
    // radius of 0 still takes one step, so the division holds, and paints two layers of the same
    // size.
    for (int i = steps; i >= 0; --i) {
        double grow = blur * i / steps;
        double layerAlpha = a / (steps + 1) * 1.6;
        fillRect(cr, b.insetBy(-grow, -grow), c.withAlpha(std::min(1.0, layerAlpha)),
                 v.cornerRadius() + grow);
    }
}

// Maps the subview's bounds coordinates into its parent's. Cairo applies the last call first: a
// point is shifted so the bounds' middle is at the origin, then transformed, then moved to the
// centre, so rotation and scale pivot on the centre. With bounds 100 by 40 at zero and centre (60,
// 30), the corner (0, 0) lands on (10, 10). A shifted bounds origin moves the content the other
// way, which is how scrolling shows.
void applySubviewTransform(cairo_t* cr, const View& sub) {
    cairo_translate(cr, sub.center().x, sub.center().y);
    const AffineTransform& t = sub.transform();
    if (!t.isIdentity()) {
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
    }
    cairo_translate(cr, -sub.bounds().midX(), -sub.bounds().midY());
}

// Clips, in whole device pixels, to what the view paints, so a compositing group for it is no larger
// than that. The clip keeps its top-left corner (where a group's pixels start, which decides how an
// image inside is sampled) and ends past the view's ink, so every pixel comes out as before: only
// the group's size and the cost of compositing it shrink.
void clipToInk(cairo_t* cr, const View& v) {
    auto ink = inkBounds(v);
    if (!ink) return;
    // All four corners are mapped because under a rotation any of them can become the rightmost or
    // lowest.
    double xs[4] = {ink->minX(), ink->maxX(), ink->minX(), ink->maxX()};
    double ys[4] = {ink->minY(), ink->minY(), ink->maxY(), ink->maxY()};
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    // With the identity matrix, the clip extents and the new rectangle are both in device pixels.
    // The user matrix can come back before cairo_clip because cairo stores path points already
    // transformed.
    cairo_identity_matrix(cr);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    // Rounded up, then one pixel more: ink that ends at 50.2 gives 52. If the ink ends before the
    // current clip begins, the size below becomes 0 instead of negative and nothing is painted.
    const double x1 = std::ceil(*std::max_element(xs, xs + 4)) + 1;
    const double y1 = std::ceil(*std::max_element(ys, ys + 4)) + 1;
    cairo_rectangle(cr, std::floor(cx0), std::floor(cy0), std::max(0.0, x1 - std::floor(cx0)),
                    std::max(0.0, y1 - std::floor(cy0)));
    cairo_set_matrix(cr, &user);
    cairo_clip(cr);
}

} // namespace

bool Painter::hasBorder(const View& view) {
    return view.borderWidth() > 0 && !view.borderColor().isClear();
}

void Painter::drawBorder(cairo_t* cr, View& view) {
    if (!hasBorder(view)) return;
    const double w = view.borderWidth();
    setColor(cr, view.borderColor());
    cairo_set_line_width(cr, w);
    // The path is inset by half the width so the border stays inside the bounds, and its radius
    // shrinks to match. With a width of 4 and a corner radius of 10 the path has radius 8, and the
    // stroke's outer edge is back at 10.
    roundedRect(cr, view.bounds().insetBy(w / 2, w / 2), std::max(0.0, view.cornerRadius() - w / 2));
    cairo_stroke(cr);
}

namespace {

// The kinds of view drawContent draws more than a background for (every kind its chains name).
bool hasOwnContent(const View& view) {
    // Keep this list in step with drawContent: a kind drawn there but not named here would be
    // reported by plainBackground as a bare colour. The casts match subclasses as well.
    return dynamic_cast<const NavigationBar*>(&view) || dynamic_cast<const NavigationBarBackdrop*>(&view) ||
           dynamic_cast<const TabBar*>(&view) || dynamic_cast<const Label*>(&view) ||
           dynamic_cast<const ImageView*>(&view) || dynamic_cast<const ProgressView*>(&view) ||
           dynamic_cast<const ActivityIndicatorView*>(&view) || dynamic_cast<const PageControl*>(&view) ||
           dynamic_cast<const TextField*>(&view) || dynamic_cast<const TextView*>(&view) ||
           dynamic_cast<const TableViewCell*>(&view);
}

} // namespace

// Returns a colour when drawContent would do no more than fill the bounds with it. A clear
// background gives nothing, and so does a mask that is set but empty, although drawContent ignores
// that one. Shadow, border, alpha and subviews are not considered, so a caller has to look at
// those itself.
std::optional<Color> Painter::plainBackground(const View& view) {
    if (hasOwnContent(view) || view.cornerRadius() > 0 || view.maskPath() || view.backgroundColor().isClear())
        return std::nullopt;
    return view.backgroundColor();
}

void Painter::drawContent(cairo_t* cr, View& view) {
    Rect b = view.bounds();
    cairo_save(cr);
    if (view.cornerRadius() > 0) {
        roundedRect(cr, b, view.cornerRadius());
        cairo_clip(cr);
    }
    // The polygon is intersected with the corner clip above, so a view with both shows only where
    // they overlap.
    if (const auto& mask = view.maskPath(); mask && !mask->empty()) {
        cairo_move_to(cr, (*mask)[0].x, (*mask)[0].y);
        for (std::size_t i = 1; i < mask->size(); ++i)
            cairo_line_to(cr, (*mask)[i].x, (*mask)[i].y);
        cairo_close_path(cr);
        cairo_clip(cr);
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
        // Drops the corner and mask clips so that the bar is painted without them. The new save
        // keeps the count right for the restore at the end.
        cairo_restore(cr);
        cairo_save(cr);
        drawNavigationBar(cr, *bar);
    } else if (auto* backdrop = dynamic_cast<NavigationBarBackdrop*>(&view)) {
        // The backdrop holds its bar weakly; once the bar is gone it paints nothing.
        if (auto bar = backdrop->bar()) drawBarBackground(cr, *bar, b);
    } else if (auto* tab = dynamic_cast<TabBar*>(&view)) {
        drawTabBar(cr, *tab);
    } else {
        fillRect(cr, b, view.backgroundColor());
    }
    if (auto* label = dynamic_cast<Label*>(&view))
        drawLabel(cr, *label);
    else if (auto* iv = dynamic_cast<ImageView*>(&view)) {
        // The current frame is passed on only when there are no animation images. With them, frame
        // 0 of whatever displayedImage() returns is drawn.
        if (auto img = iv->displayedImage())
            drawImage(cr, *img, iv->contentMode(), b, iv->animationImages().empty() ? iv->currentFrame() : 0);
    } else if (auto* p = dynamic_cast<ProgressView*>(&view))
        drawProgress(cr, *p);
    else if (auto* a = dynamic_cast<ActivityIndicatorView*>(&view))
        drawActivity(cr, *a);
    else if (auto* pc = dynamic_cast<PageControl*>(&view))
        drawPageControl(cr, *pc);
    else if (auto* tf = dynamic_cast<TextField*>(&view))
        drawTextField(cr, *tf);
    else if (auto* tv = dynamic_cast<TextView*>(&view))
        drawTextView(cr, *tv);
    else if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        // The grey goes over the cell's background but under its subviews, which drawTree paints
        // later. A selectedBackgroundView takes its place.
        if ((cell->isHighlighted() || cell->isSelected()) && !cell->selectedBackgroundView &&
            cell->selectionStyle != TableViewCellSelectionStyle::None)
            fillRect(cr, b, Color::rgb255(217, 217, 217));
        drawAccessory(cr, *cell);
    }
    cairo_restore(cr);
}

void Painter::drawTree(cairo_t* cr, View& view) {
    if (view.isHidden() || view.alpha() <= 0) return;
    // Holds the view for the whole call. It also means that a view has to be owned by a shared_ptr
    // before it can be painted.
    auto keep = view.shared_from_this();
    cairo_save(cr);
    // A translucent view is drawn opaque into a group and faded once as a whole. Fading each part
    // instead would let them show through one another: two overlapping black subviews at 0.5 would
    // come to 0.75 where they meet. The ink clip comes before the push because cairo sizes the
    // group by the clip in force.
    bool group = view.alpha() < 1;
    if (group) {
        clipToInk(cr, view);
        cairo_push_group(cr);
    }
    drawShadow(cr, view);
    drawContent(cr, view);
    // This inner save limits the clip to the subviews. The shadow is already drawn by then, and
    // the border is stroked after the restore, so neither is cut and the border lies over the
    // subviews.
    cairo_save(cr);
    if (view.clipsToBounds()) {
        roundedRect(cr, view.bounds(), view.cornerRadius());
        cairo_clip(cr);
    }
    // Iterates over a copy, so a change to the subview list during drawing cannot invalidate the
    // loop, and the copied pointers keep each subview alive.
    for (auto& sub : std::vector<ViewPtr>(view.subviews())) {
        cairo_save(cr);
        applySubviewTransform(cr, *sub);
        drawTree(cr, *sub);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    drawBorder(cr, view);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

namespace {

// The canvas of the last snapshot, kept for the next one of the same pixel size: a new canvas of a
// screen is megabytes of fresh memory whose first touch costs more than the whole drawing. One per
// thread; cleared before each use, so a snapshot never shows what the previous one drew.
class SnapshotCanvas {
public:
    ~SnapshotCanvas() { release(); }

    // A transparent canvas of w × h pixels, or nothing when none can be made. Null while lent out,
    // so a snapshot taken inside another makes its own.
    cairo_surface_t* borrow(int w, int h) {
        if (m_lent) return nullptr;
        if (!m_surface || cairo_image_surface_get_width(m_surface) != w ||
            cairo_image_surface_get_height(m_surface) != h) {
            release();
            m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            // Cairo reports failure through an error surface and not a null pointer, hence the
            // status test. Releasing it leaves no surface behind, so the next call tries again.
            if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
                release();
                return nullptr;
            }
        } else {
            // Cairo requires a flush before its pixels are touched directly and a mark_dirty
            // afterwards. The stride is used because rows may be padded, and the cast makes the
            // product a size_t before it can overflow an int. A newly created surface is already
            // transparent and skips this.
            cairo_surface_flush(m_surface);
            std::memset(cairo_image_surface_get_data(m_surface), 0,
                        static_cast<std::size_t>(cairo_image_surface_get_stride(m_surface)) * h);
            cairo_surface_mark_dirty(m_surface);
        }
        m_lent = true;
        return m_surface;
    }
    // Keeps the surface for the next borrow of the same size. Until this is called, borrow returns
    // null.
    void giveBack() { m_lent = false; }

private:
    void release() {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    cairo_surface_t* m_surface = nullptr;
    bool m_lent = false;
};

} // namespace

// A scale of zero or less means the main screen's scale. Layout runs before the bounds are read,
// since it may still move subviews.
std::shared_ptr<Image> Painter::snapshot(View& view, double scale) {
    if (scale <= 0) scale = Screen::mainScreen().scale();
    view.layoutIfNeeded();
    const Rect b = view.bounds();
    auto paint = [&](cairo_t* cr) {
        // Puts the bounds' origin at the image's top-left corner. The root's own centre and
        // transform are not applied, because drawTree applies those only to subviews.
        cairo_translate(cr, -b.minX(), -b.minY());
        drawTree(cr, view);
    };
    static thread_local SnapshotCanvas canvas;
    const Image::PixelSize px = Image::pixelSizeFor(b.size, scale);
    cairo_surface_t* surface = canvas.borrow(px.width, px.height);
    // Covers both a nested snapshot, while the canvas is lent out, and a canvas that could not be
    // created.
    if (!surface) return Image::paintedWith(b.size, scale, paint);
    // The next borrow on this thread clears or frees these pixels, so the image must not depend on
    // the surface once it has been given back.
    auto image = Image::paintedOn(surface, scale, paint);
    canvas.giveBack();
    return image;
}

// The scale is handed to snapshot unchanged, so zero or less again means the screen's. Code 1
// tells that no image was made, code 2 that one was made but could not be written.
fnd::Status Painter::renderPNG(View& view, const std::string& path, double scale) {
    auto image = snapshot(view, scale);
    if (!image) return fnd::Error{"ui", 1, "could not make a surface for the view"};
    if (!image->writePNG(path)) return fnd::Error{"ui", 2, "could not write the PNG"};
    return fnd::Ok{};
}

} // namespace portico::ui
