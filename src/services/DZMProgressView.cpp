/*
 * Paints a progress fraction into an image with cairo and lays a percentage label over it. Both
 * setters end in redraw, which takes the appearance, has drawStyle paint the circle, then measures
 * and places the label. Appearance fields are plain data: changing one in place repaints nothing,
 * and a change to the shared object shows in a view using it at that view's next redraw.
 */
#include "services/DZMProgressView.h"

#include "platform/ui/Screen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace portico {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;

// Keeps NaN and infinities out of cairo's angles and out of percentageText, where std::clamp would
// pass a NaN on to an undefined int conversion. Finite values outside 0...1 go through unchanged.
float drawable(float progress) {
    return std::isfinite(progress) ? progress : 0.0f;
}

// The end of the done arc: (p + p) · π in floats, widened, minus π/2.
double sweepEnd(float progress) {
    const float p = drawable(progress);
    // 0 gives −π/2 (twelve o'clock), 0.25 about 0 (three o'clock) and 0.5 about π/2 (six o'clock).
    return static_cast<double>((p + p) * kPi) - static_cast<double>(kHalfPi);
}

void setColor(cairo_t* cr, const ui::Color& c, double alpha) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, alpha);
}

void ellipse(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    // A unit circle under a scaled matrix makes the ellipse. The matrix is restored before the
    // stroke, so the pen keeps an even width; cairo_restore leaves the path in place.
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void fillAndStroke(cairo_t* cr, double x, double y, double w, double h, const ui::Color& fill,
                   double fillAlpha, const ui::Color& stroke, double strokeAlpha) {
    ellipse(cr, x, y, w, h);
    setColor(cr, fill, fillAlpha);
    // Keeps the path for the stroke, which then consumes it. Half of the line lies outside the
    // box: for W = 40 the box 2...38 gets an outer edge at 1...39.
    cairo_fill_preserve(cr);
    setColor(cr, stroke, strokeAlpha);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawStyle(cairo_t* cr, const DZMProgressAppearance& a, float progress, double W, double H) {
    const float p = drawable(progress);
    if (a.type == 0) {
        const double r = (W - 5) / 2;
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, W / 2, H / 2, r, -kHalfPi, 3 * kHalfPi);
        setColor(cr, a.backgroundTintColor, a.backgroundTintColor.alpha);
        cairo_stroke(cr);
        // cairo_arc adds full turns to an end angle below the start, so a negative progress would
        // draw a long arc; the max holds it at the start.
        cairo_arc(cr, W / 2, H / 2, r, -kHalfPi, std::max(sweepEnd(p), static_cast<double>(-kHalfPi)));
        setColor(cr, a.progressTintColor, a.progressTintColor.alpha);
        cairo_stroke(cr);
    } else if (a.type == 1) {
        const double x = 0, y = 0, w = W, h = H;
        const double cx = static_cast<float>(x + w / 2), cy = static_cast<float>(y + h / 2);
        cairo_save(cr);
        // The whole disc goes down faintly first; the same disc is then painted strongly through a
        // wedge-shaped clip, so the wedge shows its part of the rim too.
        fillAndStroke(cr, x + 2, y + 2, w - 4, h - 4, a.backgroundTintColor, 0.05, a.progressTintColor, 0.2);
        const double end = static_cast<double>(p * 360.0f) * M_PI / 180 - M_PI / 2;
        cairo_move_to(cr, cx, cy);
        // At 0 or below, the path stays a single point and the clip lets nothing through. The
        // radius, 22 for w = 40, reaches past the rim's outer edge at 19.
        if (end > -M_PI / 2) cairo_arc(cr, cx, cy, (w + 4) / 2, -M_PI / 2, end);
        cairo_close_path(cr);
        cairo_clip(cr);
        fillAndStroke(cr, x + 2, y + 2, w - 4, h - 4, a.backgroundTintColor, a.backgroundTintColor.alpha,
                      a.progressTintColor, a.progressTintColor.alpha);
        cairo_restore(cr);
    } else {
        fillAndStroke(cr, 2, 2, W - 4, H - 4, a.backgroundTintColor, 0.1, a.progressTintColor,
                      a.progressTintColor.alpha);
        setColor(cr, a.progressTintColor, a.progressTintColor.alpha);
        cairo_move_to(cr, W / 2, H / 2);
        if (sweepEnd(p) > -kHalfPi) cairo_arc(cr, W / 2, H / 2, (W - 4) / 2 - 3, -kHalfPi, sweepEnd(p));
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

} // namespace

DZMProgressAppearance::DZMProgressAppearance() : percentageTextFont(ui::Font::systemFont(10)) {
    setSchemeColor(ui::Color::whiteColor());
}

std::shared_ptr<DZMProgressAppearance> DZMProgressAppearance::progressAppearance() {
    static auto shared = std::make_shared<DZMProgressAppearance>();
    return shared;
}

// Overwrites tints set one by one before, so set the scheme colour first and single colours after
// it.
void DZMProgressAppearance::setSchemeColor(const ui::Color& color) {
    m_schemeColor = color;
    progressTintColor = color.withAlpha(1);
    backgroundTintColor = color.withAlpha(0.1);
    percentageTextColor = color.withAlpha(1);
}

std::shared_ptr<DZMProgressView> DZMProgressView::create(ui::Rect frame) {
    auto view = std::make_shared<DZMProgressView>(frame);
    view->redraw();
    return view;
}

DZMProgressView::DZMProgressView(ui::Rect frame) : ui::ImageView(frame) {
    setBackgroundColor(ui::Color::clear());
    m_label = std::make_shared<ui::Label>();
    addSubview(m_label);
}

std::string DZMProgressView::percentageText(float progress) {
    const float clamped = std::clamp(drawable(progress), 0.0f, 1.0f);
    // The conversion cuts off and does not round: 0.999 gives 99%.
    return std::to_string(static_cast<int>(clamped * 100.0f)) + "%";
}

ui::Point DZMProgressView::textOrigin(ui::Size bounds, double tw, ui::Point offset) {
    // For 40 by 40, tw 20 and no offset: x = 20 + 3 − 10 = 13, y = 20 − 6 = 14. The text's height
    // plays no part.
    const float x = static_cast<float>(offset.x + (std::floor(static_cast<float>(bounds.width / 2)) + 3)) -
                    static_cast<float>(tw / 2);
    const float y = static_cast<float>(offset.y + (std::floor(static_cast<float>(bounds.height / 2)) - 6));
    return {x, y};
}

void DZMProgressView::setProgress(float progress) {
    m_progress = progress;
    redraw();
}

std::shared_ptr<DZMProgressAppearance> DZMProgressView::progressAppearance() {
    if (!m_appearance) m_appearance = DZMProgressAppearance::progressAppearance();
    return m_appearance;
}

void DZMProgressView::setProgressAppearance(std::shared_ptr<DZMProgressAppearance> appearance) {
    // A null appearance brings back the shared one, since redraw fetches it through
    // progressAppearance().
    m_appearance = std::move(appearance);
    redraw();
}

void DZMProgressView::redraw() {
    ++m_drawings;
    const auto appearance = progressAppearance();
    const ui::Size size = bounds().size;
    setImage(ui::Image::paintedWith(size, ui::Screen::mainScreen().scale(), [&](cairo_t* cr) {
        drawStyle(cr, *appearance, m_progress, size.width, size.height);
    }));
    const bool text = appearance->showPercentage && (appearance->type == 0 || appearance->type == 1);
    m_label->setHidden(!text);
    if (!text) return;
    const std::string label = percentageText(m_progress);
    const ui::Size measured = appearance->percentageTextFont.measure(label);
    m_label->setText(label);
    m_label->setFont(appearance->percentageTextFont);
    m_label->setTextColor(appearance->percentageTextColor);
    const ui::Point origin = textOrigin(size, measured.width, appearance->percentageTextOffset);
    m_label->setFrame({origin.x, origin.y, measured.width, measured.height});
}

} // namespace portico
