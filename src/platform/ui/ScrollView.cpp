/*
 * Moves content by shifting the view's bounds origin and turns pan gestures into offsets and
 * delegate callbacks. A drag runs through handlePan, which computes an offset from the drag's
 * start and passes it to setContentOffset; that ends in didScroll, which informs the refresh
 * header, the footer and then the delegate. On release the target is projected, clamped, offered
 * to the delegate and applied at once, and a timer reports the end later. The object must be owned
 * by a shared_ptr before the pan recogniser can exist.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::ui {

// The scroll view's own pan begins only along an axis the content can move on.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    explicit ScrollPanGestureRecognizer(ScrollView* owner) : m_owner(owner) {}
    std::string typeName() const override { return "ScrollViewPanGestureRecognizer"; }
    ScrollView* m_owner;

protected:
    // The larger part of the movement picks the axis, and a tie counts as vertical: (5, -12) needs
    // vertical room to scroll. A drag along an axis that can't move therefore doesn't begin here.
    bool canBeginInternal() override {
        if (!m_owner || !m_owner->isScrollEnabled()) return false;
        Point t = translationInView(nullptr);
        bool horizontal = std::abs(t.x) > std::abs(t.y);
        return horizontal ? m_owner->canScrollHorizontally() : m_owner->canScrollVertically();
    }
};

ScrollView::ScrollView() {
    setClipsToBounds(true);
}
ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
}

// The header, footer and recogniser are shared and may outlive this view, so their links back to
// it are cleared here. The recogniser's owner is a raw pointer and would dangle otherwise.
ScrollView::~ScrollView() {
    if (m_endTimer) fnd::Scheduler::main().cancel(m_endTimer);
    if (m_refreshHeader) m_refreshHeader->setHost(nullptr);
    if (m_refreshFooter) m_refreshFooter->setHost(nullptr);
    if (m_pan) static_cast<ScrollPanGestureRecognizer*>(m_pan.get())->m_owner = nullptr;
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    // weak_from_this is empty during construction and for an object without a shared owner, so the
    // recogniser is made on the first call that can succeed; until then this returns null.
    if (!m_pan && !weak_from_this().expired()) {
        m_pan = std::make_shared<ScrollPanGestureRecognizer>(this);
        // The target holds the view weakly: the view owns the recogniser, and a strong capture
        // would keep both alive forever.
        std::weak_ptr<View> weak = weak_from_this();
        m_pan->addTarget([weak](GestureRecognizer& g) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                self->handlePan(static_cast<PanGestureRecognizer&>(g));
        });
        addGestureRecognizer(m_pan);
    }
    return m_pan;
}

void ScrollView::didMoveToSuperview() {
    // Called for its side effect: it makes sure the recogniser exists once the view has been
    // placed in a hierarchy.
    panGestureRecognizer();
}

void ScrollView::setContentSize(Size s) {
    if (s == m_contentSize) return;
    m_contentSize = s;
    setNeedsLayout();
    if (m_refreshHeader) m_refreshHeader->scrollViewContentSizeDidChange();
}

void ScrollView::setRefreshHeader(RefreshHeaderPtr header) {
    if (!RefreshHeader::replaceInHost(m_refreshHeader, std::move(header), this)) return;
    insertSubview(m_refreshHeader, 0);
    setNeedsLayout();
}

void ScrollView::setRefreshFooter(RefreshFooterPtr footer) {
    if (footer == m_refreshFooter) return;
    // Works on a copy so that swapping footers changes the inset once. With a bottom inset of 10,
    // a footer of 44 gives 54; replacing it with one of 60 gives 54 - 44 + 60 = 70. This relies on
    // a footer reporting the same height when it leaves as when it came.
    EdgeInsets insets = m_contentInset;
    if (m_refreshFooter) {
        m_refreshFooter->setHost(nullptr);
        m_refreshFooter->removeFromSuperview();
        insets.bottom -= m_refreshFooter->height();
    }
    m_refreshFooter = std::move(footer);
    if (m_refreshFooter) {
        m_refreshFooter->setHost(this);
        addSubview(m_refreshFooter);
        insets.bottom += m_refreshFooter->height();
    }
    setContentInset(insets);
    setNeedsLayout();
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    // The header lies just above the content's top, the footer just below its end.
    if (m_refreshHeader)
        m_refreshHeader->setFrame(
            {0, -m_refreshHeader->height(), bounds().width(), m_refreshHeader->height()});
    if (m_refreshFooter)
        m_refreshFooter->setFrame({0, m_contentSize.height, bounds().width(), m_refreshFooter->height()});
}

void ScrollView::setContentInset(EdgeInsets e) {
    if (e == m_contentInset) return;
    m_contentInset = e;
    setNeedsLayout();
}

void ScrollView::setScrollEnabled(bool e) {
    m_scrollEnabled = e;
}

Point ScrollView::minimumContentOffset() const {
    return {-m_contentInset.left, -m_contentInset.top};
}

Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    double maxX = m_contentSize.width + m_contentInset.right - bounds().width();
    double maxY = m_contentSize.height + m_contentInset.bottom - bounds().height();
    // Content 1000 high with a bottom inset of 50 in a view 600 high scrolls to 450. Shorter
    // content would give a maximum below the minimum, so the minimum wins; clamp needs this, since
    // std::clamp requires an ordered range.
    return {std::max(min.x, maxX), std::max(min.y, maxY)};
}

bool ScrollView::canScrollHorizontally() const {
    // The bounce flag lets a drag start even when the content fits and the range is empty.
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}
bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

Point ScrollView::clamp(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Point p) {
    // NaN never compares equal, so it would pass the next check and end up in the bounds. Other
    // values are not clamped here, which lets a drag go past the edge; an unchanged offset
    // notifies nobody.
    if (std::isnan(p.x) || std::isnan(p.y)) return;
    if (p == contentOffset()) return;
    setBounds({p, bounds().size});
    didScroll();
}

void ScrollView::setContentOffset(Point p, Animated animated) {
    setContentOffset(p);
    if (!isAnimated(animated)) return;
    std::weak_ptr<View> weak = weak_from_this();
    // The offset has already jumped; only the report waits. Each animated call schedules its own
    // report, even if the offset did not change.
    fnd::Scheduler::main().after(0.3, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        if (auto d = self->lockedDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::didScroll() {
    setNeedsLayout();
    if (m_refreshHeader) m_refreshHeader->scrollViewContentOffsetDidChange();
    if (m_refreshFooter) m_refreshFooter->scrollViewContentOffsetDidChange();
    if (auto d = lockedDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& r, Animated animated) {
    Point o = contentOffset();
    Rect b = bounds();
    if (r.minX() < o.x)
        o.x = r.minX();
    else if (r.maxX() > o.x + b.width())
        o.x = r.maxX() - b.width();
    if (r.minY() < o.y)
        o.y = r.minY();
    else if (r.maxY() > o.y + b.height())
        o.y = r.maxY() - b.height();
    // Clamping comes last because a rectangle near or beyond the content's end could ask for an
    // offset out of range. From offset 0 in a view 600 high, a rectangle spanning 700 to 750 asks
    // for 150.
    setContentOffset(clamp(o), animated);
}

void ScrollView::scrollToTop() {
    if (!scrollsToTop) return;
    // Keeps the view alive should a delegate callback drop the last outside reference.
    auto self = shared_from_this();
    if (auto d = lockedDelegate(); d && !d->scrollViewShouldScrollToTop(*this)) return;
    setContentOffset({contentOffset().x, minimumContentOffset().y});
    if (auto d = lockedDelegate()) d->scrollViewDidScrollToTop(*this);
}

void ScrollView::setZoomScale(double scale, Animated) {
    // The upper limit is raised to the minimum if needed, because std::clamp requires an ordered
    // range. NaN counts as 1.
    scale = std::clamp(std::isnan(scale) ? 1.0 : scale, minimumZoomScale,
                       std::max(minimumZoomScale, maximumZoomScale));
    auto d = lockedDelegate();
    ViewPtr zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    m_zoomScale = scale;
    if (zoomed) {
        zoomed->setTransform(AffineTransform::makeScale(scale, scale));
        zoomed->setOrigin({0, 0});
        // The frame is read after the transform and origin are set, so the content size comes from
        // the zoomed view's new state.
        setContentSize(zoomed->frame().size);
    }
    if (d) d->scrollViewDidZoom(*this);
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    auto self = shared_from_this();
    auto d = lockedDelegate();
    switch (pan.state()) {
    case GestureState::Began:
        // A new drag takes over from a pending deceleration, whose end is then not reported.
        if (m_endTimer) fnd::Scheduler::main().cancel(m_endTimer);
        m_endTimer = 0;
        m_decelerating = false;
        m_dragging = true;
        m_dragStart = contentOffset();
        // Must follow m_dragging, which the header can read through refreshIsDragging.
        if (m_refreshHeader) m_refreshHeader->scrollViewPanStateDidChange();
        if (d) d->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case GestureState::Changed: {
        Point t = pan.translationInView(this);
        // Offsets are computed from the drag's start and the total translation, so halving past
        // the edge doesn't build up from one event to the next.
        Point o{canScrollHorizontally() ? m_dragStart.x - t.x : m_dragStart.x,
                canScrollVertically() ? m_dragStart.y - t.y : m_dragStart.y};
        if (!bounces) {
            o = clamp(o);
        } else {
            // Past the edge the content follows at half the finger's speed.
            Point c = clamp(o);
            // With the edge at 0, a raw offset of -60 becomes -30; inside the range both terms
            // agree and nothing changes.
            o = {c.x + (o.x - c.x) / 2, c.y + (o.y - c.y) / 2};
        }
        setContentOffset(o);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        m_dragging = false;
        // A header pulled far enough starts refreshing now and grows the top inset, so the
        // content comes to rest below it.
        if (m_refreshHeader) m_refreshHeader->scrollViewPanStateDidChange();
        Point v = pan.velocityInView(this); // points per second
        // The content moves against the finger, hence the sign; the division gives points per
        // millisecond.
        Point velocity{-v.x / 1000, -v.y / 1000};
        Point target = contentOffset();
        // A cancelled drag skips the projection and just settles inside the limits.
        if (pan.state() == GestureState::Ended) {
            if (pagingEnabled && bounds().width() > 0 && bounds().height() > 0) {
                auto page = [](double offset, double size, double speed, double start) {
                    // Pages are counted from the drag's start so that one flick moves at most one
                    // page. With pages of 375, a start at 375 and a release at 500, a speed of 0.3
                    // rounds 1.33 up to page 2, offset 750; a slow release rounds back to page 1.
                    double current = std::round(start / size);
                    double moved = offset / size;
                    double p = speed > 0.2    ? std::ceil(moved)
                               : speed < -0.2 ? std::floor(moved)
                                              : std::round(moved);
                    return std::clamp(p, current - 1, current + 1) * size;
                };
                if (canScrollHorizontally())
                    target.x = page(target.x, bounds().width(), velocity.x, m_dragStart.x);
                if (canScrollVertically())
                    target.y = page(target.y, bounds().height(), velocity.y, m_dragStart.y);
            } else {
                // The phone's normal deceleration travels about half a second's worth of velocity.
                target = {target.x + velocity.x * 1000 * 0.5 * canScrollHorizontally(),
                          target.y + velocity.y * 1000 * 0.5 * canScrollVertically()};
            }
        }
        // Uses the insets as they are now, after the header had its chance to grow them. The
        // delegate's own change to the target comes later and is not clamped again.
        target = clamp(target);
        if (d) d->scrollViewWillEndDragging(*this, velocity, target);
        bool decelerate = target != contentOffset();
        if (d) d->scrollViewDidEndDragging(*this, decelerate);
        if (decelerate) {
            // Set before the offset moves, so callbacks from didScroll already see the view as
            // decelerating.
            m_decelerating = true;
            if (d) d->scrollViewWillBeginDecelerating(*this);
            setContentOffset(target);
            std::weak_ptr<View> weak = weak_from_this();
            m_endTimer = fnd::Scheduler::main().after(0.3, [weak] {
                auto s = std::static_pointer_cast<ScrollView>(weak.lock());
                if (!s) return;
                // Zero means no timer is pending, so a later drag or the destructor won't cancel
                // one that has already fired.
                s->m_endTimer = 0;
                s->m_decelerating = false;
                if (auto dd = s->lockedDelegate()) dd->scrollViewDidEndDecelerating(*s);
            });
        }
        break;
    }
    default:
        break;
    }
}

void ScrollView::describeExtra(std::string& out) const {
    char buf[96];
    // Four %g values take at most 13 characters each, so the text fits the buffer.
    std::snprintf(buf, sizeof buf, " content={%g, %g} offset={%g, %g}", m_contentSize.width,
                  m_contentSize.height, contentOffset().x, contentOffset().y);
    out += buf;
}

} // namespace portico::ui
