/*
 * Implements the view tree: geometry, appearance, hierarchy, layout, hit testing and touch
 * delivery. A view stores its centre, bounds and transform, and derives its frame from them;
 * coordinate conversion climbs or descends the tree with the same three values. Superviews own
 * their subviews, while the way back up is a weak pointer, so views must be owned by a shared_ptr.
 * Changes raise a display counter and ask the window for a pass, and layout waits behind a flag
 * until layoutIfNeeded runs from the top down.
 */
#include "platform/ui/View.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::ui {

Constraints Constraints::fill(EdgeInsets insets) {
    Constraints c;
    c.top = Pin::fixed(insets.top);
    c.left = Pin::fixed(insets.left);
    c.bottom = Pin::fixed(insets.bottom);
    c.right = Pin::fixed(insets.right);
    return c;
}

View::View() = default;

View::View(Rect frame) {
    setFrame(frame);
}

View::~View() {
    // Recognizers are shared and may outlive the view, but they were given a raw pointer to it, so
    // it is cleared here.
    for (auto& g : m_gestureRecognizers)
        g->setViewInternal(nullptr);
}

// --- Geometry ---

Rect View::frame() const {
    // The frame is the box around the transformed bounds. Bounds of 100 x 40 centred at (60, 30)
    // give {10, 10, 100, 40}; scaled by 2 they give {-40, -10, 200, 80}.
    Rect local{-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height()};
    if (m_transform.isIdentity()) return local.offsetBy(m_center.x, m_center.y);
    return m_transform.apply(local).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& f) {
    Rect r = f.standardized();
    Size size = r.size;
    Point c = r.center();
    // This undoes what frame() does. The local rectangle is symmetric about its origin, so only
    // the translation moves its middle and has to be taken out of the centre.
    if (!m_transform.isIdentity()) {
        c.x -= m_transform.tx;
        c.y -= m_transform.ty;
        // Without rotation or shear the size is divided by the scale: a frame 200 wide under a
        // scale of 2 means bounds 100 wide. Otherwise a box does not determine one size, so the
        // bounds keep theirs and only the centre moves.
        if (m_transform.b == 0 && m_transform.c == 0 && m_transform.a != 0 && m_transform.d != 0)
            size = {r.width() / std::abs(m_transform.a), r.height() / std::abs(m_transform.d)};
        else
            size = m_bounds.size;
    }
    bool sizeChanged = size != m_bounds.size;
    bool centerChanged = c != m_center;
    m_center = c;
    m_bounds.size = size;
    if (sizeChanged) {
        // Centre and size are both stored by now, so code reacting to the new size reads a
        // consistent geometry.
        boundsSizeDidChange();
        setNeedsLayout();
    }
    if (sizeChanged || centerChanged) {
        if (auto s = superview()) s->setNeedsDisplay();
        setNeedsDisplay();
    }
}

void View::setBounds(const Rect& b) {
    // A negative size is made positive with the origin left as it is, whereas setFrame
    // standardizes the whole rectangle. A change of origin alone shifts the subviews on screen and
    // needs a redraw but no layout.
    Rect r{b.origin, {std::abs(b.width()), std::abs(b.height())}};
    if (r == m_bounds) return;
    bool sizeChanged = r.size != m_bounds.size;
    m_bounds = r;
    if (sizeChanged) {
        boundsSizeDidChange();
        setNeedsLayout();
    }
    setNeedsDisplay();
}

void View::setCenter(Point c) {
    if (c == m_center) return;
    m_center = c;
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& t) {
    if (t == m_transform) return;
    m_transform = t;
    setNeedsDisplay();
}

void View::setX(double v) {
    // This setter and the five after it go through frame(), so on a transformed view they act on
    // its bounding box, not on its bounds.
    Rect f = frame();
    f.origin.x = v;
    setFrame(f);
}
void View::setY(double v) {
    Rect f = frame();
    f.origin.y = v;
    setFrame(f);
}
void View::setWidth(double v) {
    Rect f = frame();
    f.size.width = v;
    setFrame(f);
}
void View::setHeight(double v) {
    Rect f = frame();
    f.size.height = v;
    setFrame(f);
}
void View::setSize(Size s) {
    setFrame({frame().origin, s});
}
void View::setOrigin(Point p) {
    setFrame({p, frame().size});
}

// --- Appearance ---

void View::setAlpha(double a) {
    // clamp would let NaN through, and NaN never equals the stored value, so it is turned into 0
    // first.
    a = std::isnan(a) ? 0 : std::clamp(a, 0.0, 1.0);
    if (a == m_alpha) return;
    m_alpha = a;
    setNeedsDisplay();
}

void View::setHidden(bool hidden) {
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& c) {
    if (c == m_backgroundColor) return;
    m_backgroundColor = c;
    setNeedsDisplay();
}

Color View::tintColor() const {
    // The nearest view with a tint of its own decides, starting with this one; system blue is the
    // fallback at the root.
    for (const View* v = this; v; v = v->m_superview.lock().get())
        if (v->m_tintColor) return *v->m_tintColor;
    return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> c) {
    m_tintColor = c;
    setSubtreeNeedsDisplay(); // the subviews without a tint of their own take this one
}

void View::setSubtreeNeedsDisplay() {
    setNeedsDisplay();
    for (auto& s : m_subviews)
        s->setSubtreeNeedsDisplay();
}

void View::setContentMode(ContentMode m) {
    m_contentMode = m;
    setNeedsDisplay();
}

void View::setUserInteractionEnabled(bool enabled) {
    if (enabled == m_userInteractionEnabled) return;
    m_userInteractionEnabled = enabled;
    // Unlike most setters above the geometry, this one changes no pixels; the redraw request only
    // brings the host up to date.
    setNeedsDisplay(); // a host lets touches through views that take none
}

void View::setClipsToBounds(bool clips) {
    m_clipsToBounds = clips;
    setNeedsDisplay();
}

void View::setMaskPath(std::optional<std::vector<Point>> path) {
    m_maskPath = std::move(path);
    setNeedsDisplay();
}

void View::setCornerRadius(double r) {
    m_cornerRadius = std::max(0.0, r);
    setNeedsDisplay();
}
void View::setBorderWidth(double w) {
    m_borderWidth = std::max(0.0, w);
    setNeedsDisplay();
}
void View::setBorderColor(const Color& c) {
    m_borderColor = c;
    setNeedsDisplay();
}
void View::setShadowColor(const Color& c) {
    m_shadowColor = c;
    setNeedsDisplay();
}
void View::setShadowOpacity(double o) {
    m_shadowOpacity = std::clamp(o, 0.0, 1.0);
    setNeedsDisplay();
}
void View::setShadowOffset(Size s) {
    m_shadowOffset = s;
    setNeedsDisplay();
}
void View::setShadowRadius(double r) {
    m_shadowRadius = std::max(0.0, r);
    setNeedsDisplay();
}

// --- Hierarchy ---

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOf(view.get())) return; // no cycles
    // The old window has to be read before the links change, since it is compared with the new one
    // at the end.
    auto oldWindow = view->window();
    auto oldSuper = view->superview();
    if (oldSuper) {
        // Moving a view within the same superview is only a reorder: it skips the removal and
        // arrival callbacks.
        if (oldSuper.get() != this) oldSuper->willRemoveSubview(view);
        oldSuper->detach(view.get());
        if (oldSuper.get() != this) oldSuper->setNeedsDisplay();
    }
    // The clamp comes after detach, which may have shortened the list. Adding a view that is
    // already one of 3 subviews passes 4, and the 2 others left make it 2, the end.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    // This view must already be owned by a shared_ptr, or the link back to it stays empty.
    view->m_superview = weak_from_this();
    if (oldSuper.get() != this) {
        view->setSubtreeNeedsDisplay(); // what it inherits (the tint) may differ here
        view->didMoveToSuperview();
        didAddSubview(view);
    }
    // A move between superviews in one window is not a window change, so the subtree is not told.
    if (view->window() != oldWindow) view->notifyMovedToWindow();
    if (!view->m_constraints.empty()) setNeedsLayout();
    setNeedsDisplay();
}

void View::detach(const View* view) {
    // Only the list entry goes; the superview link and the callbacks are left to the callers. A
    // view that is not in the list is ignored.
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& s) { return s.get() == view; });
    if (it != m_subviews.end()) m_subviews.erase(it);
}

void View::notifyMovedToWindow() {
    didMoveToWindow();
    // The list is copied because a subview's callback may add or remove views, which would
    // invalidate the iteration.
    for (auto& s : std::vector<std::shared_ptr<View>>(m_subviews))
        s->notifyMovedToWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // An index past the end is clamped by attach, so the view lands in front.
    attach(view, m_subviews.size() + 1);
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // Re-inserting a subview counts the index among the others.
    if (view && view->superview().get() == this) detach(view.get());
    // The superview link survives the detach above, so attach still sees a reorder. In [A, B, C],
    // inserting A at 1 gives [B, A, C].
    attach(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    if (view && view->superview().get() == this) detach(view.get());
    // The sibling is looked up after the detach, so its index no longer counts the moved view: A
    // above C in [A, B, C] finds C at 1 and inserts at 2, giving [B, C, A]. An unknown sibling
    // puts the view in front.
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    attach(view, it == m_subviews.end() ? m_subviews.size()
                                        : static_cast<std::size_t>(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    if (view && view->superview().get() == this) detach(view.get());
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // Taking the sibling's own index pushes it one place forward. An unknown sibling puts the view
    // at the back.
    attach(view, it == m_subviews.end() ? 0 : static_cast<std::size_t>(it - m_subviews.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    // The argument may refer to the very slot being erased, so a copy of the pointer is held and
    // pushed back instead.
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
    setNeedsDisplay();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    auto keep = *it;
    m_subviews.erase(it);
    // Index 0 is the back: hitTest reaches it last.
    m_subviews.insert(m_subviews.begin(), keep);
    setNeedsDisplay();
}

void View::exchangeSubviews(std::size_t i, std::size_t j) {
    if (i >= m_subviews.size() || j >= m_subviews.size()) return;
    std::swap(m_subviews[i], m_subviews[j]);
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    auto sup = superview();
    if (!sup) return;
    auto self = shared_from_this(); // keep alive while detaching
    // The window is found through the superview, so it must be read before that link is cut.
    auto oldWindow = window();
    // willRemoveSubview runs while the view is still attached, and didMoveToSuperview once the
    // link is gone, so each callback sees the state it announces.
    sup->willRemoveSubview(self);
    sup->detach(this);
    m_superview.reset();
    didMoveToSuperview();
    if (oldWindow) notifyMovedToWindow();
    // This view can no longer reach the window, so the former superview asks for the redraw.
    sup->setNeedsDisplay();
}

bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    // A view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview.lock().get())
        if (v == view) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // The search is depth first and includes this view, so with duplicate tags the first in
    // subview order wins.
    if (m_tag == tag) return shared_from_this();
    for (auto& s : m_subviews)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<Window> View::window() const {
    std::shared_ptr<const View> v = weak_from_this().lock(); // empty while constructing
    while (v) {
        // The walk starts at the view itself, so a window returns itself.
        if (auto w = std::dynamic_pointer_cast<const Window>(v)) return std::const_pointer_cast<Window>(w);
        v = v->superview();
    }
    return nullptr;
}

std::shared_ptr<ViewController> View::enclosingViewController() const {
    // The nearest controller wins, beginning with the one of this view.
    for (auto v = std::const_pointer_cast<View>(shared_from_this()); v; v = v->superview())
        if (auto vc = v->viewController()) return vc;
    return nullptr;
}

// --- Hit testing ---

bool View::pointInside(Point p) const {
    return m_bounds.contains(p);
}

std::shared_ptr<View> View::hitTest(Point p) {
    // A refusal here covers the whole subtree: a subview reaching beyond these bounds gets no
    // touch in the part outside. An alpha under 0.01 counts as invisible.
    if (m_hidden || m_alpha < 0.01 || !m_userInteractionEnabled || !pointInside(p)) return nullptr;
    // Later subviews lie in front, so the list is tried backwards and the first hit wins.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        auto sub = *it; // keep alive
        if (auto hit = sub->hitTest(sub->fromSuperview(p))) return hit;
    }
    return shared_from_this();
}

// --- Coordinates ---

Point View::toSuperview(Point p) const {
    // The middle of the bounds maps to the centre, and the distance from it is transformed. With
    // bounds {0, 50, 100, 100} centred at (50, 50) and no transform, (10, 60) becomes (10, 10),
    // which is how a bounds origin scrolls content.
    Point d{p.x - m_bounds.midX(), p.y - m_bounds.midY()};
    Point t = m_transform.apply(d);
    return {m_center.x + t.x, m_center.y + t.y};
}

Point View::fromSuperview(Point p) const {
    // The exact steps of toSuperview in reverse order: off the centre, through the inverse
    // transform, back onto the bounds' middle.
    Point d = m_transform.inverted().apply(Point{p.x - m_center.x, p.y - m_center.y});
    return {d.x + m_bounds.midX(), d.y + m_bounds.midY()};
}

Point View::convertPointTo(Point p, const View* view) const {
    // Up to the root (the window), then down to the target.
    for (const View* v = this; v; v = v->m_superview.lock().get())
        if (v->m_superview.expired())
            break;
        else
            p = v->toSuperview(p);
    // p is now in the root's own coordinates, as the loop stops before applying the root's
    // placement. A null view asks for just that; any other view must share this root for the
    // result to mean something.
    if (!view) return p;
    std::vector<const View*> chain;
    for (const View* v = view; v && !v->m_superview.expired(); v = v->m_superview.lock().get())
        chain.push_back(v);
    // The chain was gathered from the target upwards, so it is walked backwards to go from the
    // outermost view in.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->fromSuperview(p);
    return p;
}

Point View::convertPointFrom(Point p, const View* view) const {
    if (view) return view->convertPointTo(p, this);
    // A null view means p is in the root's coordinates, so only the way down is needed.
    std::vector<const View*> chain;
    for (const View* v = this; v && !v->m_superview.expired(); v = v->m_superview.lock().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->fromSuperview(p);
    return p;
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
    Rect s = r.standardized();
    // All four corners are converted and boxed, because under a rotation two opposite corners do
    // not span the result: a 10 x 10 square turned by 45 degrees needs a box about 14.1 wide.
    Point a = convertPointTo({s.minX(), s.minY()}, view), b = convertPointTo({s.maxX(), s.maxY()}, view);
    Point c = convertPointTo({s.maxX(), s.minY()}, view), d = convertPointTo({s.minX(), s.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
    if (view) return view->convertRectTo(r, this);
    Rect s = r.standardized();
    Point a = convertPointFrom({s.minX(), s.minY()}, nullptr),
          b = convertPointFrom({s.maxX(), s.maxY()}, nullptr);
    Point c = convertPointFrom({s.maxX(), s.minY()}, nullptr),
          d = convertPointFrom({s.minX(), s.maxY()}, nullptr);
    // The same box of four corners as in convertRectTo, here for a rectangle given in the root's
    // coordinates.
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- Layout ---

void View::applyConstraintsTo(View& sub) const {
    const Constraints& c = sub.m_constraints;
    if (c.empty()) return;
    double W = m_bounds.width(), H = m_bounds.height();
    // The current frame is the starting value, so an axis without pins keeps its position and
    // size.
    Rect f = sub.frame();
    auto axis = [](const std::optional<Pin>& lead, const std::optional<Pin>& trail,
                   const std::optional<Pin>& len, const std::optional<Pin>& mid, double L, double& pos,
                   double& size) {
        // Both edges together override a length, and an edge beats the middle. In 200, edges of 10
        // and 20 give position 10 and size 170; a trailing 20 with length 50 gives 130; a middle
        // offset of 0 with length 50 gives 75.
        if (len) size = len->resolve(L);
        if (lead && trail) {
            pos = lead->resolve(L);
            size = L - trail->resolve(L) - pos;
        } else if (lead) {
            pos = lead->resolve(L);
        } else if (trail) {
            pos = L - trail->resolve(L) - size;
        } else if (mid) {
            pos = L / 2 + mid->resolve(L) - size / 2;
        }
        // Edges that cross would give a negative size, which becomes 0 while the position stays.
        size = std::max(0.0, size);
    };
    axis(c.left, c.right, c.width, c.centerX, W, f.origin.x, f.size.width);
    axis(c.top, c.bottom, c.height, c.centerY, H, f.origin.y, f.size.height);
    sub.setFrame(f);
}

void View::layoutSubviews() {
    // Pins are resolved against the size of the bounds and not their origin, so pinned subviews
    // scroll along with the content.
    for (auto& s : m_subviews)
        applyConstraintsTo(*s);
}

void View::setNeedsLayout() {
    if (!m_needsLayout) {
        m_needsLayout = true;
    }
    // The window is asked for a pass even when the flag was already set, since the flag may date
    // from a time without a window.
    setNeedsDisplay();
}

void View::layoutIfNeeded() {
    // Controller and layout callbacks may remove this view from its superview, so it holds on to
    // itself until the end.
    auto self = shared_from_this();
    if (m_needsLayout) {
        // The flag is cleared before the callbacks, so a setNeedsLayout made during them is kept
        // for the next pass.
        m_needsLayout = false;
        auto vc = viewController();
        if (vc) vc->viewWillLayoutSubviews();
        layoutSubviews();
        if (vc) vc->viewDidLayoutSubviews();
    }
    // Subviews carry flags of their own and are visited even if this view needed nothing. They
    // come after it because its constraints may have resized them, which sets their flags in time
    // for this same pass. The copy guards against changes to the list.
    for (auto& s : std::vector<std::shared_ptr<View>>(m_subviews))
        s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
    Size i = intrinsicContentSize();
    // A negative intrinsic measure stands for none: {-1, 20} in bounds 100 wide gives {100, 20}.
    return {i.width >= 0 ? i.width : m_bounds.width(), i.height >= 0 ? i.height : m_bounds.height()};
}

void View::sizeToFit() {
    Size s = sizeThatFits(m_bounds.size);
    Rect f = frame();
    // The frame's origin stays put, so the view grows to the right and down, not around its
    // centre.
    setFrame({f.origin, s});
}

void View::setConstraints(const Constraints& c) {
    m_constraints = c;
    // Constraints are applied by the superview's layoutSubviews, so the superview is the one
    // marked.
    if (auto s = superview()) s->setNeedsLayout();
}

void View::setContainerSafeAreaInsets(EdgeInsets insets) {
    if (insets == m_containerSafeArea) return;
    m_containerSafeArea = insets;
    setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const {
    auto w = window();
    // Without a window only the container's insets are given, and the additional ones below are
    // not added.
    if (!w) return m_containerSafeArea;
    EdgeInsets safe = w->safeAreaInsetsOfWindow();
    Rect inWindow = convertRectTo(m_bounds, nullptr);
    Rect wb = w->bounds();
    EdgeInsets out;
    // Each edge gets the part of the window's inset that reaches into this view. With a top inset
    // of 44, a view starting at 20 gets 24, and one starting at 100 gets 0. The view's own size is
    // the upper limit.
    out.top = std::clamp(safe.top - (inWindow.minY() - wb.minY()), 0.0, m_bounds.height());
    out.left = std::clamp(safe.left - (inWindow.minX() - wb.minX()), 0.0, m_bounds.width());
    out.bottom = std::clamp(safe.bottom - (wb.maxY() - inWindow.maxY()), 0.0, m_bounds.height());
    out.right = std::clamp(safe.right - (wb.maxX() - inWindow.maxX()), 0.0, m_bounds.width());
    // The container's insets are a lower bound and not a sum, so an area covered by both is not
    // counted twice.
    out.top = std::max(out.top, m_containerSafeArea.top);
    out.left = std::max(out.left, m_containerSafeArea.left);
    out.bottom = std::max(out.bottom, m_containerSafeArea.bottom);
    out.right = std::max(out.right, m_containerSafeArea.right);
    // Additional insets of this view and its ancestors do add up. They may be negative, hence the
    // final floor at 0.
    for (const View* v = this; v; v = v->m_superview.lock().get()) {
        out.top += v->m_additionalSafeArea.top;
        out.left += v->m_additionalSafeArea.left;
        out.bottom += v->m_additionalSafeArea.bottom;
        out.right += v->m_additionalSafeArea.right;
    }
    out.top = std::max(0.0, out.top);
    out.left = std::max(0.0, out.left);
    out.bottom = std::max(0.0, out.bottom);
    out.right = std::max(0.0, out.right);
    return out;
}

void View::setAdditionalSafeAreaInsets(EdgeInsets insets) {
    if (insets == m_additionalSafeArea) return;
    m_additionalSafeArea = insets;
    setNeedsLayout();
}

// --- Display ---

void View::setNeedsDisplay() {
    // The counter rises even without a window, so changes made while detached are still recorded;
    // only scheduling needs one.
    ++m_displayGeneration;
    if (auto w = window()) w->scheduleDisplay();
}

// --- Gestures and touches ---

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // A recognizer serves one view at a time, so the former one lets go first. Adding it twice to
    // the same view changes nothing.
    if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(g);
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), g) != m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(g);
    g->setViewInternal(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), g);
    if (it == m_gestureRecognizers.end()) return;
    (*it)->setViewInternal(nullptr);
    m_gestureRecognizers.erase(it);
}

void View::touchesBegan(const Touches& t) {
    // A handler consumes the touches, and the superview then hears nothing. They are passed up
    // unchanged, as each view works out its own location from the window's.
    if (onTouch)
        onTouch(*this, t, TouchPhase::Began);
    else if (auto s = superview())
        s->touchesBegan(t); // unhandled touches go up the responder chain
}
void View::touchesMoved(const Touches& t) {
    if (onTouch)
        onTouch(*this, t, TouchPhase::Moved);
    else if (auto s = superview())
        s->touchesMoved(t); // unhandled touches go up the responder chain
}
void View::touchesEnded(const Touches& t) {
    if (onTouch)
        onTouch(*this, t, TouchPhase::Ended);
    else if (auto s = superview())
        s->touchesEnded(t); // unhandled touches go up the responder chain
}
void View::touchesCancelled(const Touches& t) {
    if (onTouch)
        onTouch(*this, t, TouchPhase::Cancelled);
    else if (auto s = superview())
        s->touchesCancelled(t); // unhandled touches go up the responder chain
}

// --- Dump ---

void View::describeExtra(std::string&) const {}

void View::describeInto(std::string& out, int depth) const {
    // Each level is indented by two spaces. Tag, identifier, alpha and the like are printed only
    // when they differ from the plain state, so a simple view takes just its type name and frame.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += typeName();
    out += ' ';
    out += toString(frame());
    if (m_tag) out += " tag=" + std::to_string(m_tag);
    if (!m_accessibilityIdentifier.empty()) out += " id=" + m_accessibilityIdentifier;
    if (m_hidden) out += " hidden";
    if (m_alpha < 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " alpha=%g", m_alpha);
        out += buf;
    }
    if (!m_backgroundColor.isClear()) out += " bg=" + m_backgroundColor.hexString();
    if (!m_transform.isIdentity()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " transform=[%g %g %g %g %g %g]", m_transform.a, m_transform.b,
                      m_transform.c, m_transform.d, m_transform.tx, m_transform.ty);
        out += buf;
    }
    // A subclass adds its own details before the line ends, so each view stays on one line unless
    // its text holds line breaks.
    describeExtra(out);
    out += '\n';
    for (auto& s : m_subviews)
        s->describeInto(out, depth + 1);
}

std::string View::treeDescription() const {
    std::string out;
    describeInto(out, 0);
    return out;
}

ViewPtr findView(const ViewPtr& root, const std::function<bool(const View&)>& pred) {
    if (!root) return nullptr;
    // The root is tested before its subviews and the first match ends the search, so an outer view
    // wins over one inside it.
    if (pred(*root)) return root;
    for (auto& s : root->subviews())
        if (auto f = findView(s, pred)) return f;
    return nullptr;
}

Point Touch::locationInView(const View* v) const {
    // The null argument stands for the root's coordinates, which are the window's when the view is
    // in the window's tree.
    return v ? v->convertPointFrom(windowLocation, nullptr) : windowLocation;
}
Point Touch::previousLocationInView(const View* v) const {
    return v ? v->convertPointFrom(previousWindowLocation, nullptr) : previousWindowLocation;
}

} // namespace portico::ui
