// A text label: text, font, colour, alignment, number of lines and line-break mode. Main queue only.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace portico::ui {

class Label : public View {
public:
    Label() { setUserInteractionEnabled(false); }
    explicit Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
    std::string typeName() const override { return "Label"; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0;
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool h);
    std::optional<Color> highlightedTextColor;

    // The text's size for the label's font, lines and a width limit.
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // The font actually drawn (shrunk to fit when adjustsFontSizeToFitWidth).
    Font effectiveFont() const;

    void describeExtra(std::string& out) const override;

private:
    std::string m_text;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    bool m_highlighted = false;
};

using LabelPtr = std::shared_ptr<Label>;

} // namespace portico::ui
