#include "services/face/CircleView.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Screen.h"
#include "services/face/FaceColors.h"

#include <cairo.h>

#include <cmath>

namespace portico {

namespace {

constexpr double kLineWidth = 4;

void strokeCircle(cairo_t* cr, const ui::Rect& rect, const ui::Color& color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_arc(cr, rect.midX(), rect.midY(), rect.width() / 2 - 1, 0, 2 * M_PI);
    cairo_stroke(cr);
}

} // namespace

void CircleView::setConditionStatusFit(bool fit) {
    if (fit == m_fit) return;
    m_fit = fit;
    std::weak_ptr<View> weak = weak_from_this();
    fnd::Scheduler::main().async([weak] {
        if (auto self = std::static_pointer_cast<CircleView>(weak.lock())) self->drawRect();
    });
}

void CircleView::drawRect() {
    ++m_redraws;
    const ui::Rect circle = m_circleRect;
    const bool fit = m_fit;
    setImage(ui::Image::paintedWith(bounds().size, ui::Screen::mainScreen().scale(), [&](cairo_t* cr) {
        cairo_set_line_width(cr, kLineWidth);
        if (fit) return strokeCircle(cr, circle, faceOrange());
        strokeCircle(cr, circle, ui::Color::whiteColor());
        const double dashes[] = {12, 10};
        cairo_set_dash(cr, dashes, 2, 0);
        strokeCircle(cr, circle, faceOrange());
    }));
}

} // namespace portico
