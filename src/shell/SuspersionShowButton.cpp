/*
 * Gives the menu button its look: colours, border, font and the frames of image and title. The
 * stored default background is the state the methods share: setHighlighted derives the pressed
 * shade from it and returns to it on release. parseConfig goes through the same setter, so a
 * format applied later changes the pressed shade too.
 */
#include "shell/SuspersionShowButton.h"

#include <algorithm>
#include <cmath>

namespace portico {

namespace {
constexpr double kTitledWidth = 60;
constexpr double kColorStep = 0.2;
} // namespace

void SuspersionShowButton::setDefaultBackgroundColor(const ui::Color& color) {
    m_defaultBackgroundColor = color;
    setBackgroundColor(color);
}

void SuspersionShowButton::setTitle(const std::string& title, unsigned state) {
    ui::Button::setTitle(title, state);
    titleLabel()->setNumberOfLines(1);
    titleLabel()->sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
    // Set last, so the button ends at this width whatever the length of the title; the panel's row
    // arithmetic reads it from the frame.
    setWidth(kTitledWidth);
}

void SuspersionShowButton::setHighlighted(bool highlighted) {
    setBackgroundColor(highlighted ? darkerColorForColor(m_defaultBackgroundColor)
                                   : m_defaultBackgroundColor);
    ui::Button::setHighlighted(highlighted);
}

void SuspersionShowButton::parseConfig(const SuspersionButtonFormat& format) {
    if (format.backgroundColor) setDefaultBackgroundColor(*format.backgroundColor);
    if (format.textColor) setTitleColor(*format.textColor);
    if (format.cornerRadius) setCornerRadius(*format.cornerRadius);
    if (format.borderWidth) {
        if (format.borderColor) setBorderColor(*format.borderColor);
        setBorderWidth(*format.borderWidth);
    }
    if (format.font) titleLabel()->setFont(*format.font);
}

ui::Rect SuspersionShowButton::imageRectForContentRect(const ui::Rect& content, bool hasTitle) {
    const double w = content.width(), h = content.height();
    // In a 60 x 53 button the top 80 % is 42.4 high, so the image sits at x = 10, y = 1.2.
    if (hasTitle) return {(w - 40) / 2, (0.8 * h - 40) / 2, 40, 40};
    return {(w - 50) / 2, (h - 50) / 2, 50, 50};
}

ui::Rect SuspersionShowButton::titleRectForContentRect(const ui::Rect& content, bool hasImage) {
    if (!hasImage) return content;
    const double w = content.width(), h = content.height();
    return {0, 0.8 * h + 1, w, h - 0.8 * h};
}

void SuspersionShowButton::layoutSubviews() {
    // The base layout goes first because the frames set below must replace the ones it gives.
    ui::Button::layoutSubviews();
    const ui::Rect content = bounds();
    const bool hasTitle = !currentTitle().empty();
    const bool hasImage = currentImage() != nullptr;
    if (hasImage) imageView()->setFrame(imageRectForContentRect(content, hasTitle));
    if (hasTitle) titleLabel()->setFrame(titleRectForContentRect(content, hasImage));
}

// Each channel stops at 0, so a red of 0.1 becomes 0. As alpha is kept, a fully transparent
// background stays transparent while pressed.
ui::Color SuspersionShowButton::darkerColorForColor(const ui::Color& c) {
    return ui::Color::rgba(std::max(c.red - kColorStep, 0.0), std::max(c.green - kColorStep, 0.0),
                           std::max(c.blue - kColorStep, 0.0), c.alpha);
}

ui::Color SuspersionShowButton::lighterColorForColor(const ui::Color& c) {
    return ui::Color::rgba(std::min(c.red + kColorStep, 1.0), std::min(c.green + kColorStep, 1.0),
                           std::min(c.blue + kColorStep, 1.0), c.alpha);
}

double SuspersionShowButton::calculateRowWidth(const std::string& text) {
    return std::ceil(ui::Font::systemFont(17).measure(text).width) + 10;
}

double SuspersionShowButton::calculateRowHeight(const std::string& text, double fontSize) {
    return ui::Font::systemFont(fontSize).measure(text, 30).height;
}

} // namespace portico
