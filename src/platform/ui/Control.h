// A control: enabled, selected and highlighted states, and target-action per control event, driven
// by the touches the window delivers. Main queue only.
#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>

namespace portico::ui {

// Single-bit flags, so one addTarget call can cover several events with |. A target fires when its
// mask shares a bit with the events sent.
enum ControlEvent : unsigned {
    kControlEventTouchDown = 1u << 0,
    kControlEventTouchDownRepeat = 1u << 1,
    kControlEventTouchDragInside = 1u << 2,
    kControlEventTouchDragOutside = 1u << 3,
    kControlEventTouchUpInside = 1u << 6,
    kControlEventTouchUpOutside = 1u << 7,
    kControlEventTouchCancel = 1u << 8,
    kControlEventValueChanged = 1u << 12,
    kControlEventEditingDidBegin = 1u << 16,
    kControlEventEditingChanged = 1u << 17,
    kControlEventEditingDidEnd = 1u << 18,
    kControlEventEditingDidEndOnExit = 1u << 19,
};

// Normal is zero, the absence of the other bits, so test for it with == and not &. Highlighted and
// selected together give 1 | 4 = 5.
enum ControlState : unsigned {
    kControlStateNormal = 0,
    kControlStateHighlighted = 1u << 0,
    kControlStateDisabled = 1u << 1,
    kControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;
    std::string typeName() const override { return "Control"; }

    // Returns an id for removeTarget.
    std::uint64_t addTarget(Action action, unsigned events);
    // Ids count up from 1 and are not reused when targets go, so an id already removed matches
    // nothing and the call does nothing.
    void removeTarget(std::uint64_t id);
    void removeAllTargets();
    bool hasTargets(unsigned events) const;
    // Runs matching actions in the order they were added, from a copy of the list: a target
    // removed by an earlier action still fires in this round, and one added waits for the next.
    // The control must be owned by a shared_ptr. The enabled state is not checked here.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h);
    unsigned state() const;
    ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

    std::shared_ptr<View> hitTest(Point point) override;
    // onTouch hears the touch even when the control is disabled, but tracking then stays off, so
    // later moves and the end send no events.
    void touchesBegan(const Touches& touches) override;
    // Inside means within 70 points of the bounds: for a control 100 wide, x = -50 still counts
    // and x = -80 does not.
    void touchesMoved(const Touches& touches) override;
    // Tracking and highlight are cleared before the event goes out, so actions see the control at
    // rest. An empty touch list counts as outside.
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

private:
    struct Target {
        std::uint64_t id;
        unsigned events;
        Action action;
    };
    std::vector<Target> m_targets;
    std::uint64_t m_nextId = 1;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    // True from a touch down on an enabled control until that touch ends or is cancelled.
    bool m_tracking = false;
};

} // namespace portico::ui
