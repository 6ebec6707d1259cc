/*
 * Moves the button with the finger and works out where it comes to rest. Each pan callback shifts
 * the centre by the latest movement, and the one that ends the pan asks for a layout pass.
 * layoutSubviews then compares the frame with what snappedFrame returns and glides there if they
 * differ.
 */
#include "shell/SuspersionBtn.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "web/ViewControllerLayout.h"

namespace portico {

namespace {
constexpr double kSnapDuration = 0.2;
constexpr double kEdgeGap = 5;
} // namespace

std::shared_ptr<SuspersionBtn> SuspersionBtn::buttonWithType(ui::ButtonType, ui::Rect frame) {
    return std::make_shared<SuspersionBtn>(frame);
}

void SuspersionBtn::addPanGestureRecognizer() {
    if (m_pan) return;
    // The button owns the recogniser and the recogniser owns this closure, so a strong capture
    // would keep the button alive for good.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    m_pan = std::make_shared<ui::PanGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<SuspersionBtn>(weakSelf.lock()))
            self->handlePan(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(m_pan);
}

void SuspersionBtn::handlePan(ui::PanGestureRecognizer& pan) {
    auto super = superView.lock();
    const ui::View* space = super ? super.get() : superview().get();
    const ui::Point moved = pan.translationInView(space);
    const ui::Point c = center();
    setCenter({c.x + moved.x, c.y + moved.y});
    // Zeroed so that the next callback reports only the movement since this one; otherwise each
    // step would add the whole drag again.
    pan.setTranslation({0, 0}, space);
    // Only a pan that ended snaps; a cancelled or failed one stays where the finger left it.
    if (pan.state() == ui::GestureState::Ended) setNeedsLayout();
}

ui::Rect SuspersionBtn::snappedFrame(const ui::Rect& frame, ui::Size screen, bool notch) {
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    const double W = screen.width, H = screen.height;
    const double top = notch ? 46 : 20;
    auto insideX = [&] {
        if (x < 0) return kEdgeGap;
        if (x + w > W) return W - w - kEdgeGap;
        return x;
    };
    if (y < top) return {insideX(), notch ? 30.0 : kEdgeGap, w, h};
    // With H = 800 and h = 50, a y above 680 settles at 745, or at 705 with a notch.
    if (y + h + 70 > H) return {insideX(), notch ? H - h - 45 : H - h - kEdgeGap, w, h};
    return {x + w / 2 < W / 2 ? kEdgeGap : W - w - kEdgeGap, y, w, h};
}

void SuspersionBtn::layoutSubviews() {
    const auto& screen = ui::Screen::mainScreen();
    const ui::Size mode = screen.currentModeSize();
    const ui::Rect to =
        snappedFrame(frame(), screen.bounds().size, isNotchScreenMode(mode.width, mode.height));
    if (to == frame()) return;
    ui::animate(kSnapDuration, [&] { setFrame(to); });
}

} // namespace portico
