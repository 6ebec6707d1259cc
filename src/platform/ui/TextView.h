// A multi-line text view with link ranges: a tap on a link asks the delegate and, when it agrees,
// opens the URL through the application. Editable text views take input like text fields. Main
// queue only.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextRange.h"

namespace portico::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    // True lets the application open the URL.
    virtual bool shouldInteractWithURL(TextView&, const std::string& url, TextRange range) {
        (void)url;
        (void)range;
        return true;
    }
    virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

struct TextLink {
    TextRange range; // UTF-16 units
    std::string url;
};

// A coloured part of the text (the design's attributed strings use colour and font runs).
struct TextRun {
    TextRange range;
    std::optional<Color> color;
    std::optional<Font> font;
};

class TextView : public ScrollView {
public:
    TextView();
    explicit TextView(Rect frame);
    std::string typeName() const override { return "TextView"; }
    bool isNativeWidget() const override { return m_editable; }

    const std::string& text() const { return m_text; }
    // Setting the text clears the links and runs.
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    EdgeInsets textContainerInset{8, 5, 8, 5};
    bool isEditable() const { return m_editable; }
    void setEditable(bool e);
    bool selectable = true;
    Color linkColor = Color::systemBlue();
    bool underlineLinks = false;

    void setLinks(std::vector<TextLink> links);
    const std::vector<TextLink>& links() const { return m_links; }
    void setRuns(std::vector<TextRun> runs);
    const std::vector<TextRun>& runs() const { return m_runs; }
    std::weak_ptr<TextViewDelegate> textDelegate;
    void setTextDelegate(const std::shared_ptr<TextViewDelegate>& d);

    // The UTF-16 index of the character at a point (bounds coordinates), if any.
    std::optional<std::size_t> characterIndexAtPoint(Point p) const;
    // The link under a point, if any.
    const TextLink* linkAtPoint(Point p) const;
    // Input from the host (editable views).
    bool replaceText(TextRange range, const std::string& replacement);

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void touchesEnded(const Touches& touches) override;
    void describeExtra(std::string& out) const override;

    // A Pango layout of the text for the width, with the runs and links applied (caller unrefs).
    PangoLayout* createLayout(double width) const;

private:
    std::string m_text;
    Font m_font = Font::systemFont(12);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_editable = true;
    std::vector<TextLink> m_links;
    std::vector<TextRun> m_runs;
};

using TextViewPtr = std::shared_ptr<TextView>;

} // namespace portico::ui
