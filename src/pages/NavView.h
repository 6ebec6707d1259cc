// The header of the native pages: a title in the middle and two 20-point buttons at the left and
// right edges, below the status bar (H(20), or H(44) on a notch screen). The page gives the header
// its frame (or pins) and background, and hears the buttons through its delegate.
//
// Main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace portico {

class NavViewDelegate {
public:
    virtual ~NavViewDelegate() = default;
    virtual void leftBtnAction() = 0;
    virtual void rightBtnAction() = 0;
};

class NavView : public ui::View {
public:
    // A header with its title and buttons in place (use this, not the constructor).
    static std::shared_ptr<NavView> create();
    NavView() = default;
    std::string typeName() const override { return "NavView"; }

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> leftButton;
    std::shared_ptr<ui::Button> rightButton;
    std::weak_ptr<NavViewDelegate> delegate;
    // Run on a tap of the left / right button, before the delegate hears it.
    std::function<void()> navViewBack;
    std::function<void()> quitChooseBack;

    void drawTitleLabel();
    void drawLeftButton();
    void drawRightButton();
    void leftAction();
    void rightAction();

    void setTitle(const std::string& title);
    // No colour changes nothing.
    void setTitleColor(const std::optional<ui::Color>& color);
    // No image clears the button's image.
    void setLeftBtnImage(const ui::ImagePtr& image);
    void setRightBtnImage(const ui::ImagePtr& image);
    void setLeftBtnHidden(bool hidden);
    void setRightBtnHidden(bool hidden);
    void setLeftBtnTintColor(const std::optional<ui::Color>& color);
    void setRightBtnTintColor(const std::optional<ui::Color>& color);

    // The distance of the title from the header's top.
    static double statusInset();
};

} // namespace portico
