/*
 * Draws the cancel button with a thin line on it and fades them in and out. build creates the
 * button the other methods act on, so it comes first; setIsMoreBar then hides or shows it, and
 * close starts fading the whole bar and then calls closeClick.
 */
#include "accounts/YBottomBar.h"

#include "accounts/YPanelGeometry.h"
#include "accounts/YViewEffects.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

namespace portico {

namespace {
constexpr double kFade = 0.25;
}

YBottomBar::YBottomBar(ui::Rect frame) : ui::View(frame) {}

void YBottomBar::build() {
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    const double b = YPanelGeometry::barHeight(screen);
    closeBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect{0, 0, screen.width, b});
    closeBtn->setCenter(ui::Point{bounds().width() / 2, bounds().height() / 2});
    closeBtn->setBackgroundColor(ui::Color::whiteColor());
    closeBtn->setTitle(kCancel);
    closeBtn->setTitleColor(ui::Color::black());
    // Scales with the screen: 16 at a width of 375, 32 at 750.
    closeBtn->titleLabel()->setFont(ui::Font::systemFont(16 * screen.width / 375));
    closeBtn->setUserInteractionEnabled(false);
    addSubview(closeBtn);
    fadeInWithTime(closeBtn, kFade);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
    line->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    // Being a child of the button, the line fades with it.
    closeBtn->addSubview(line);
}

void YBottomBar::setIsMoreBar(bool isMoreBar) {
    m_isMoreBar = isMoreBar;
    // Before build there is no button, and only the flag is kept.
    if (!closeBtn) return;
    auto button = closeBtn;
    ui::animate(kFade, [button, isMoreBar] { button->setAlpha(isMoreBar ? 0 : 1); });
}

void YBottomBar::btnResetPosition() {
    if (closeBtn) RevolvingWithTime(closeBtn, kFade, 0);
}

void YBottomBar::close() {
    auto self = shared_from_this();
    ui::animate(kFade, [self] { self->setAlpha(0); });
    btnResetPosition();
    if (closeClick) closeClick();
}

} // namespace portico
