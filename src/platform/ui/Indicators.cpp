/*
 * Holds the state behind three small views and requests a redraw when it changes; no drawing
 * happens here. The progress bar and page control clamp what they are given, so their stored
 * values stay in range. The spinner runs on a chain of one-shot timers in which tick arms one and
 * its callback calls tick again, until stopAnimating clears m_animating and cancels the pending
 * timer.
 */
#include "platform/ui/Indicators.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::ui {

void ProgressView::setProgress(float p, Animated) {
    // NaN is handled apart because clamp would pass it through, and as NaN never equals itself the
    // check below would then never match.
    p = std::isnan(p) ? 0.f : std::clamp(p, 0.f, 1.f);
    if (p == m_progress) return;
    m_progress = p;
    setNeedsDisplay();
}
void ProgressView::setProgressTintColor(std::optional<Color> c) {
    progressTintColor = c;
    setNeedsDisplay();
}
void ProgressView::setTrackTintColor(std::optional<Color> c) {
    trackTintColor = c;
    setNeedsDisplay();
}
void ProgressView::describeExtra(std::string& out) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " progress=%.2f", m_progress);
    out += buf;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : m_style(style) {
    setUserInteractionEnabled(false);
    Size s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
    // A new spinner is stopped, so it begins hidden under the default setting.
    setHidden(hidesWhenStopped);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
    m_style = s;
    setNeedsDisplay();
}
void ActivityIndicatorView::setColor(std::optional<Color> c) {
    color = c;
    setNeedsDisplay();
}

Color ActivityIndicatorView::effectiveColor() const {
    if (color) return *color;
    return m_style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::startAnimating() {
    if (m_animating) return;
    m_animating = true;
    setHidden(false);
    tick();
}

void ActivityIndicatorView::tick() {
    if (!m_animating) return;
    std::weak_ptr<View> weak = weak_from_this();
    if (weak.expired()) return;
    // Twelve steps at 1/12 s make about one turn a second, with phase 11 followed by 0. The
    // callback holds the view weakly, so a pending timer doesn't keep it alive.
    m_timer = fnd::Scheduler::main().after(1.0 / 12, [weak] {
        auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
        if (!self) return;
        self->m_timer = 0;
        self->m_phase = (self->m_phase + 1) % 12;
        self->setNeedsDisplay();
        self->tick();
    });
}

void ActivityIndicatorView::stopAnimating() {
    if (!m_animating) return;
    // m_phase is not reset, so a later start carries on from the same spoke.
    m_animating = false;
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
    m_timer = 0;
    if (hidesWhenStopped) setHidden(true);
    setNeedsDisplay();
}

void PageControl::setNumberOfPages(long n) {
    m_pages = std::max(0L, n);
    // Shrinking from 5 pages to 3 while on page 4 moves to page 2. The inner max keeps the upper
    // bound at 0 when there are no pages, since clamp needs its bounds in order.
    m_current = std::clamp(m_current, 0L, std::max(0L, m_pages - 1));
    setNeedsDisplay();
}
void PageControl::setCurrentPage(long p) {
    m_current = std::clamp(p, 0L, std::max(0L, m_pages - 1));
    setNeedsDisplay();
}
void PageControl::setPageIndicatorTintColor(std::optional<Color> c) {
    pageIndicatorTintColor = c;
    setNeedsDisplay();
}
void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> c) {
    currentPageIndicatorTintColor = c;
    setNeedsDisplay();
}
Size PageControl::sizeForNumberOfPages(long n) const {
    // Each page takes 7 and each space between neighbours 9, so 3 pages need 21 + 18 = 39.
    return {n <= 0 ? 0.0 : static_cast<double>(n) * 7 + static_cast<double>(n - 1) * 9, 37};
}

void PageControl::touchesEnded(const Touches& touches) {
    long before = m_current;
    if (!touches.empty() && isEnabled() && m_pages > 0) {
        Point p = touches.front().locationInView(this);
        if (p.x < bounds().midX())
            setCurrentPage(m_current - 1);
        else
            setCurrentPage(m_current + 1);
    }
    Control::touchesEnded(touches);
    // A tap on the left half of the first page is clamped back to the same page, so it sends
    // nothing. setCurrentPage itself sends no event.
    if (m_current != before) sendActionsForControlEvents(kControlEventValueChanged);
}

void PageControl::describeExtra(std::string& out) const {
    out += " page=" + std::to_string(m_current) + "/" + std::to_string(m_pages);
}

} // namespace portico::ui
