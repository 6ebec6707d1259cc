// A button of the floating menu panel: the image above a one-line title, a darker background while
// pressed, and styling from a format record. Setting a title makes the button 60 points wide.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"

#include <functional>
#include <optional>

namespace portico {

// The style a panel's format hook gives its buttons; an absent entry changes nothing.
struct SuspersionButtonFormat {
    std::optional<ui::Color> backgroundColor;
    std::optional<ui::Color> textColor;
    std::optional<double> cornerRadius;
    std::optional<ui::Color> borderColor; // only together with borderWidth
    std::optional<double> borderWidth;
    std::optional<ui::Font> font;
};

class SuspersionShowButton : public ui::Button {
public:
    enum Type { TitleAndImage = 0, TitleOnly = 1, ImageOnly = 2 };

    SuspersionShowButton() : ui::Button(ui::ButtonType::Custom) {}
    std::string typeName() const override { return "SuspersionShowButton"; }

    int subuttonType = TitleAndImage;
    int actionType = 0;
    std::function<void()> actionBlock;
    std::function<SuspersionButtonFormat()> buttonFormatBlock;

    const ui::Color& defaultBackgroundColor() const { return m_defaultBackgroundColor; }
    void setDefaultBackgroundColor(const ui::Color& color);

    // The title as a plain button sets it; then a single line sized to fit and a width of 60.
    void setTitle(const std::string& title, unsigned state = ui::kControlStateNormal);
    void setHighlighted(bool highlighted) override;
    void parseConfig(const SuspersionButtonFormat& format);

    // Image above the title (40 x 40 over the top 80 %), or a centred 50 x 50 image without a title;
    // the title in the bottom 20 % when there is an image, else over the whole content.
    static ui::Rect imageRectForContentRect(const ui::Rect& content, bool hasTitle);
    static ui::Rect titleRectForContentRect(const ui::Rect& content, bool hasImage);
    void layoutSubviews() override;

    // Red, green and blue moved by 0.2, kept within 0...1; the alpha stays.
    static ui::Color darkerColorForColor(const ui::Color& color);
    static ui::Color lighterColorForColor(const ui::Color& color);
    // The width of a text in the 17-point system font on one 40-point line, rounded up, plus 10.
    static double calculateRowWidth(const std::string& text);
    // The height of a text in the system font of that size within 30 points of width.
    static double calculateRowHeight(const std::string& text, double fontSize);

private:
    ui::Color m_defaultBackgroundColor = ui::Color::clear();
};

} // namespace portico
