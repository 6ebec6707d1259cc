// A button: title, title colour, image and background image per control state (falling back to the
// normal state), a title label and an image view laid out with content and edge insets. Main queue
// only.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>

namespace portico::ui {

enum class ButtonType { Custom, System };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(Rect frame, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, Rect frame = {});
    std::string typeName() const override { return "Button"; }
    ButtonType buttonType() const { return m_type; }

    void setTitle(const std::string& title, unsigned state = kControlStateNormal);
    void setTitleColor(const Color& color, unsigned state = kControlStateNormal);
    void setImage(ImagePtr image, unsigned state = kControlStateNormal);
    void setBackgroundImage(ImagePtr image, unsigned state = kControlStateNormal);
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    ImagePtr imageForState(unsigned state) const;
    ImagePtr backgroundImageForState(unsigned state) const;
    // For the current state.
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The parts; created on first use. Set the font through titleLabel().
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();
    std::shared_ptr<ImageView> backgroundImageView() const { return m_backgroundView; }

    EdgeInsets contentEdgeInsets;
    EdgeInsets titleEdgeInsets;
    EdgeInsets imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    void setContentEdgeInsets(EdgeInsets e);
    void setTitleEdgeInsets(EdgeInsets e);
    void setImageEdgeInsets(EdgeInsets e);

    // Where the image and the title go inside the content rectangle (the bounds less the content
    // insets). Subclasses may place them otherwise; the defaults put the image and the title side by
    // side by the content alignment and the insets.
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void setHighlighted(bool h) override;
    void setSelected(bool s) override;
    void setEnabled(bool e) override;
    void describeExtra(std::string& out) const override;

private:
    struct ContentRects {
        Rect image, title;
    };
    ContentRects defaultRects(const Rect& content) const;
    template <class T> static T lookup(const std::map<unsigned, T>& m, unsigned state, T fallback);
    void refresh();

    ButtonType m_type;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, ImagePtr> m_images;
    std::map<unsigned, ImagePtr> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<ImageView> m_backgroundView;
};

using ButtonPtr = std::shared_ptr<Button>;

} // namespace portico::ui
