/*
 * Builds a header from a title and two image buttons and turns taps into calls. create() makes the
 * shared view first and draws its parts afterwards, because the buttons' handlers need a weak
 * pointer to a header that is already owned. A tap runs the header's own function, if one is set,
 * and then tells the delegate. The setters do nothing while the part they change has not been
 * drawn.
 */
#include "pages/NavView.h"

#include "core/AutoScale.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/ui/Screen.h"

namespace portico {

namespace {
constexpr double kButtonSize = 20; // points, not scaled
} // namespace

double NavView::statusInset() {
    return AutoScale::current().H(ui::Screen::mainScreen().hasNotch() ? 44 : 20);
}

std::shared_ptr<NavView> NavView::create() {
    auto header = std::make_shared<NavView>();
    // The title is drawn first, so that the buttons lie above it; it spans the full width and
    // would otherwise cover them.
    header->drawTitleLabel();
    header->drawLeftButton();
    header->drawRightButton();
    return header;
}

void NavView::drawTitleLabel() {
    titleLabel = std::make_shared<ui::Label>();
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setTextColor(ui::Color::black());
    addSubview(titleLabel);
    ui::Constraints pins;
    pins.top = ui::Pin::fixed(statusInset());
    pins.left = ui::Pin::fixed(0);
    pins.right = ui::Pin::fixed(0);
    pins.bottom = ui::Pin::fixed(0);
    titleLabel->setConstraints(pins);
}

void NavView::drawLeftButton() {
    const AutoScale scale = AutoScale::current();
    leftButton = ui::Button::create(ui::ButtonType::Custom);
    leftButton->setImage(imageNamed("back"), ui::kControlStateNormal);
    leftButton->setTintColor(ui::Color::black());
    // weak_from_this is empty until a shared_ptr owns the header, so drawing from the constructor
    // would leave the button without effect. A strong pointer would form a cycle, as the header
    // owns the button.
    std::weak_ptr<ui::View> weak = weak_from_this();
    leftButton->addTarget(
        [weak](ui::Control&) {
            if (auto header = std::static_pointer_cast<NavView>(weak.lock())) header->leftAction();
        },
        ui::kControlEventTouchUpInside);
    addSubview(leftButton);
    ui::Constraints pins;
    pins.left = ui::Pin::fixed(scale.W(15));
    // At a scale of 1 without a notch the button starts at 20 + 12 = 32 and ends at 52.
    pins.top = ui::Pin::fixed(statusInset() + scale.H(12));
    pins.width = ui::Pin::fixed(kButtonSize);
    pins.height = ui::Pin::fixed(kButtonSize);
    leftButton->setConstraints(pins);
}

void NavView::drawRightButton() {
    const AutoScale scale = AutoScale::current();
    rightButton = ui::Button::create(ui::ButtonType::Custom);
    // Both buttons start with the same picture; the page replaces it through setRightBtnImage.
    rightButton->setImage(imageNamed("back"), ui::kControlStateNormal);
    rightButton->setTintColor(ui::Color::black());
    std::weak_ptr<ui::View> weak = weak_from_this();
    rightButton->addTarget(
        [weak](ui::Control&) {
            if (auto header = std::static_pointer_cast<NavView>(weak.lock())) header->rightAction();
        },
        ui::kControlEventTouchUpInside);
    addSubview(rightButton);
    ui::Constraints pins;
    pins.right = ui::Pin::fixed(scale.W(15));
    pins.top = ui::Pin::fixed(statusInset() + scale.H(12));
    pins.width = ui::Pin::fixed(kButtonSize);
    pins.height = ui::Pin::fixed(kButtonSize);
    rightButton->setConstraints(pins);
}

void NavView::leftAction() {
    // Keeps the header alive to the end of the method, since either call may release the page that
    // owns it.
    auto keep = shared_from_this();
    if (navViewBack) navViewBack();
    if (auto d = delegate.lock()) d->leftBtnAction();
}

void NavView::rightAction() {
    auto keep = shared_from_this();
    if (quitChooseBack) quitChooseBack();
    // The delegate is locked only after quitChooseBack has run, so a page released by that
    // function is no longer called.
    if (auto d = delegate.lock()) d->rightBtnAction();
}

void NavView::setTitle(const std::string& title) {
    if (titleLabel) titleLabel->setText(title);
}

void NavView::setTitleColor(const std::optional<ui::Color>& color) {
    if (titleLabel && color) titleLabel->setTextColor(*color);
}

void NavView::setLeftBtnImage(const ui::ImagePtr& image) {
    if (leftButton) leftButton->setImage(image, ui::kControlStateNormal);
}

void NavView::setRightBtnImage(const ui::ImagePtr& image) {
    if (rightButton) rightButton->setImage(image, ui::kControlStateNormal);
}

void NavView::setLeftBtnHidden(bool hidden) {
    if (leftButton) leftButton->setHidden(hidden);
}

void NavView::setRightBtnHidden(bool hidden) {
    if (rightButton) rightButton->setHidden(hidden);
}

void NavView::setLeftBtnTintColor(const std::optional<ui::Color>& color) {
    if (leftButton && color) leftButton->setTintColor(*color);
}

void NavView::setRightBtnTintColor(const std::optional<ui::Color>& color) {
    if (rightButton && color) rightButton->setTintColor(*color);
}

} // namespace portico
