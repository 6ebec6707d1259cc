#include "services/face/AIPWaterView.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Screen.h"

#include <cairo.h>

#include <cmath>

namespace portico {

namespace {

constexpr double kTick = 1.0 / 60;
constexpr float kPi = 3.14159265358979f;

// A wave from x = 0 while x < width, closed along the bottom of the view.
std::vector<ui::Point> wave(ui::Size size, double width, double height, double base, float phase,
                            float speedPhase, float start) {
    std::vector<ui::Point> points{{0, height * std::sin(start)}};
    for (double x = 0; x < width; x += 1)
        points.push_back({x, base + height * std::sin(2.5f * kPi * float(x / width) + speedPhase + phase)});
    points.push_back({size.width, size.height});
    points.push_back({0, size.height});
    return points;
}

void fill(cairo_t* cr, const std::vector<ui::Point>& outline, double alpha) {
    if (outline.empty()) return;
    cairo_move_to(cr, outline[0].x, outline[0].y);
    for (std::size_t i = 1; i < outline.size(); ++i)
        cairo_line_to(cr, outline[i].x, outline[i].y);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

} // namespace

AIPWaterView::~AIPWaterView() {
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
}

void AIPWaterView::startAnimation() {
    if (m_timer) return;
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = fnd::Scheduler::main().every(kTick, [weak] {
        if (auto self = std::static_pointer_cast<AIPWaterView>(weak.lock())) self->doAnimation();
    });
}

void AIPWaterView::stopAnimation() {
    if (!m_timer) return;
    fnd::Scheduler::main().cancel(m_timer);
    m_timer = 0;
}

void AIPWaterView::doAnimation() {
    offset += speed;
    const ui::Size size = bounds().size;
    const double width = waveWidth > 0 ? waveWidth : size.width;
    if (width <= 0) return;
    const float moved = kPi * float(offset / width);
    m_first = wave(size, width, waveHeight, h, 0, moved, moved);
    m_second = wave(size, width, waveHeight, h, kPi / 4, 3 * moved, moved + kPi / 4);
    setImage(ui::Image::paintedWith(size, ui::Screen::mainScreen().scale(), [this](cairo_t* cr) {
        fill(cr, m_first, 0.5);
        fill(cr, m_second, 0.6);
    }));
}

} // namespace portico
