// The floating button: a small button over the root container's view that the user drags anywhere.
// When a drag ends it glides (0.2 s) to the nearer side edge of the screen, or, released near the top
// or the bottom, to a fixed distance from that edge; the snap runs on every layout pass. A tap goes
// to the owner through the ordinary touch-up-inside event.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace portico {

class SuspersionBtn : public ui::Button {
public:
    SuspersionBtn() : ui::Button(ui::ButtonType::Custom) {}
    explicit SuspersionBtn(ui::Rect frame) : ui::Button(frame, ui::ButtonType::Custom) {}
    static std::shared_ptr<SuspersionBtn> buttonWithType(ui::ButtonType type, ui::Rect frame = {});
    std::string typeName() const override { return "SuspersionBtn"; }

    // The owner (the root container) and the view a drag is measured in (its view).
    std::weak_ptr<ui::ViewController> target;
    std::weak_ptr<ui::View> superView;

    // Adds the pan recogniser that drags the button (once).
    void addPanGestureRecognizer();
    void handlePan(ui::PanGestureRecognizer& pan);

    // The snap; the standard button layout is not run, so the image view keeps the frame its owner
    // gives it.
    void layoutSubviews() override;

    // Where a button of `frame` settles on a screen of `screen` points (with or without a notch).
    static ui::Rect snappedFrame(const ui::Rect& frame, ui::Size screen, bool notch);

private:
    std::shared_ptr<ui::PanGestureRecognizer> m_pan;
};

} // namespace portico
