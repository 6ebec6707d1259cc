/*
 * Stores a label's text and style and measures the text for layout. The setters return early when
 * the value is unchanged, which spares a redraw. Both size methods measure with m_font, not with
 * the shrunken font that effectiveFont works out from the current bounds.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace portico::ui {

void Label::setText(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    setNeedsDisplay();
}
void Label::setFont(const Font& font) {
    if (font == m_font) return;
    m_font = font;
    setNeedsDisplay();
}
void Label::setTextColor(const Color& c) {
    if (c == m_textColor) return;
    m_textColor = c;
    setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment a) {
    if (a == m_alignment) return;
    m_alignment = a;
    setNeedsDisplay();
}
void Label::setNumberOfLines(int n) {
    if (std::max(0, n) == m_numberOfLines) return;
    m_numberOfLines = std::max(0, n);
    setNeedsDisplay();
}
void Label::setLineBreakMode(LineBreakMode m) {
    if (m == m_lineBreakMode) return;
    m_lineBreakMode = m;
    setNeedsDisplay();
}
void Label::setHighlighted(bool h) {
    if (h == m_highlighted) return;
    m_highlighted = h;
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    // One line is measured with 0 for the width and with Clip, so the offered width and the
    // label's own line-break mode play no part.
    double maxWidth = m_numberOfLines == 1 ? 0 : size.width;
    LineBreakMode mode = m_numberOfLines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    Size s = m_font.measure(m_text, maxWidth, m_numberOfLines, mode);
    return s;
}

Size Label::intrinsicContentSize() const {
    if (m_text.empty()) return {0, 0};
    return m_font.measure(m_text, m_numberOfLines == 1 ? 0 : bounds().width(), m_numberOfLines,
                          m_numberOfLines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap);
}

Font Label::effectiveFont() const {
    if (!adjustsFontSizeToFitWidth || m_numberOfLines != 1 || bounds().width() <= 0) return m_font;
    double w = m_font.measure(m_text).width;
    if (w <= bounds().width()) return m_font;
    // Text 160 wide at 17 points in a label 100 wide gives 100 / 160 = 0.625, so 10.625 points,
    // cut down to the half point 10.5. A minimum of 0.8 would win instead and give 13.5, and the
    // text could still be too wide.
    double factor = std::max(minimumScaleFactor > 0 ? minimumScaleFactor : 0.1, bounds().width() / w);
    return m_font.withSize(std::floor(m_font.pointSize() * factor * 2) / 2);
}

void Label::describeExtra(std::string& out) const {
    out += " text=\"" + m_text + "\" color=" + m_textColor.hexString();
}

} // namespace portico::ui
