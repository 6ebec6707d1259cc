#include "platform/ui/Control.h"

namespace portico::ui {

std::uint64_t Control::addTarget(Action action, unsigned events) {
    std::uint64_t id = m_nextId++;
    m_targets.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(std::uint64_t id) {
    std::erase_if(m_targets, [&](const Target& t) { return t.id == id; });
}

void Control::removeAllTargets() {
    m_targets.clear();
}

bool Control::hasTargets(unsigned events) const {
    for (auto& t : m_targets)
        if (t.events & events) return true;
    return false;
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto self = shared_from_this(); // an action may remove the control
    auto targets = m_targets;       // or change the targets
    for (auto& t : targets)
        if ((t.events & events) && t.action) t.action(*this);
}

void Control::setEnabled(bool e) {
    if (e == m_enabled) return;
    m_enabled = e;
    setNeedsLayout();
}
void Control::setSelected(bool s) {
    if (s == m_selected) return;
    m_selected = s;
    setNeedsLayout();
}
void Control::setHighlighted(bool h) {
    if (h == m_highlighted) return;
    m_highlighted = h;
    setNeedsLayout();
}

unsigned Control::state() const {
    unsigned s = kControlStateNormal;
    if (m_highlighted) s |= kControlStateHighlighted;
    if (!m_enabled) s |= kControlStateDisabled;
    if (m_selected) s |= kControlStateSelected;
    return s;
}

std::shared_ptr<View> Control::hitTest(Point p) {
    // A disabled control swallows the touch without acting, as on the phone.
    return View::hitTest(p);
}

void Control::touchesBegan(const Touches& touches) {
    if (onTouch) onTouch(*this, touches, TouchPhase::Began); // a control handles its touches itself
    if (!m_enabled) return;
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesMoved(const Touches& touches) {
    if (onTouch) onTouch(*this, touches, TouchPhase::Moved); // a control handles its touches itself
    if (!m_tracking || touches.empty()) return;
    // The phone keeps a control highlighted within a margin around it.
    bool inside = bounds().insetBy(-70, -70).contains(touches.front().locationInView(this));
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? kControlEventTouchDragInside : kControlEventTouchDragOutside);
}

void Control::touchesEnded(const Touches& touches) {
    if (onTouch) onTouch(*this, touches, TouchPhase::Ended); // a control handles its touches itself
    if (!m_tracking) return;
    m_tracking = false;
    setHighlighted(false);
    bool inside =
        !touches.empty() && bounds().insetBy(-70, -70).contains(touches.front().locationInView(this));
    sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touches& touches) {
    if (onTouch) onTouch(*this, touches, TouchPhase::Cancelled); // a control handles its touches itself
    if (!m_tracking) return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(kControlEventTouchCancel);
}

} // namespace portico::ui
