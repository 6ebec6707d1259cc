/*
 * Shows styled text by building a fresh Pango layout whenever it must measure or find a character,
 * so no layout is cached that could go stale. Ranges of links and runs are kept in UTF-16 units
 * and turned into bytes for Pango, and hits come back the other way. Changing the text drops both
 * lists, so they must be set after the text. A finished touch goes from point to character index
 * to link, then to the delegate and the application.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/Application.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace portico::ui {

TextView::TextView() {
    setBackgroundColor(Color::whiteColor());
}
TextView::TextView(Rect frame) : ScrollView(frame) {
    setBackgroundColor(Color::whiteColor());
}

void TextView::setText(const std::string& text) {
    m_text = text;
    // The old ranges count positions in the old text and would style or link the wrong characters
    // in the new one.
    m_links.clear();
    m_runs.clear();
    setNeedsLayout();
}
void TextView::setFont(const Font& f) {
    m_font = f;
    setNeedsLayout();
}
void TextView::setTextColor(const Color& c) {
    m_textColor = c;
    setNeedsDisplay();
}
void TextView::setTextAlignment(TextAlignment a) {
    m_alignment = a;
    setNeedsDisplay();
}
void TextView::setEditable(bool e) {
    m_editable = e;
    setNeedsDisplay();
}
void TextView::setLinks(std::vector<TextLink> links) {
    m_links = std::move(links);
    // Links change only colour and underline, so a redraw is enough; runs can carry fonts, which
    // change the wrapping, so setRuns asks for layout.
    setNeedsDisplay();
}
void TextView::setRuns(std::vector<TextRun> runs) {
    m_runs = std::move(runs);
    setNeedsLayout();
}
void TextView::setTextDelegate(const std::shared_ptr<TextViewDelegate>& d) {
    textDelegate = d;
    // The same object is also registered as the scroll delegate, so one call connects both sets of
    // callbacks.
    setDelegateInternal(std::weak_ptr<ScrollViewDelegate>(std::static_pointer_cast<ScrollViewDelegate>(d)));
}

PangoLayout* TextView::createLayout(double width) const {
    PangoLayout* layout = createMeasuringLayout();
    // A view narrower than its insets gives a negative width here; the floor of 1 keeps it
    // positive.
    configureLayout(layout, m_text, m_font, std::max(1.0, width), 0, LineBreakMode::WordWrap, m_alignment);
    PangoAttrList* attrs = pango_attr_list_new();
    // Pango attributes count bytes, so both ends of a range are converted separately.
    auto bytes = [&](const TextRange& r, guint& start, guint& end) {
        start = static_cast<guint>(utf8OffsetOfUtf16(m_text, r.location));
        end = static_cast<guint>(utf8OffsetOfUtf16(m_text, r.end()));
    };
    auto color16 = [](double v) {
        // Pango colour channels run from 0 to 65535: 0.5 becomes 32768, and values outside 0 to 1
        // are clamped first so that they cannot wrap.
        return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
    };
    for (auto& run : m_runs) {
        guint s, e;
        bytes(run.range, s, e);
        if (run.color) {
            PangoAttribute* a = pango_attr_foreground_new(color16(run.color->red), color16(run.color->green),
                                                          color16(run.color->blue));
            a->start_index = s;
            a->end_index = e;
            pango_attr_list_insert(attrs, a);
        }
        if (run.font) {
            PangoFontDescription* d = run.font->pangoDescription();
            PangoAttribute* a = pango_attr_font_desc_new(d);
            // The attribute holds its own copy of the description, so ours is freed at once.
            pango_font_description_free(d);
            a->start_index = s;
            a->end_index = e;
            pango_attr_list_insert(attrs, a);
        }
    }
    // Links go in after the runs: where both start at the same byte, the later attribute wins and
    // the link colour shows.
    for (auto& link : m_links) {
        guint s, e;
        bytes(link.range, s, e);
        PangoAttribute* a = pango_attr_foreground_new(color16(linkColor.red), color16(linkColor.green),
                                                      color16(linkColor.blue));
        a->start_index = s;
        a->end_index = e;
        pango_attr_list_insert(attrs, a);
        if (underlineLinks) {
            PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
            u->start_index = s;
            u->end_index = e;
            pango_attr_list_insert(attrs, u);
        }
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so only ours is dropped.
    pango_attr_list_unref(attrs);
    return layout;
}

Size TextView::sizeThatFits(Size size) const {
    // Only the width of the proposal counts, and 0 or less means the current bounds. With the
    // default insets a width of 200 wraps at 190, and a text 30.2 high gives 31 + 16 = 47.
    double w = size.width > 0 ? size.width : bounds().width();
    double inner = w - textContainerInset.left - textContainerInset.right;
    PangoLayout* layout = createLayout(inner);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {w, std::ceil(logical.height / double(PANGO_SCALE)) + textContainerInset.top +
                   textContainerInset.bottom};
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Text, font and run changes arrive here through setNeedsLayout, which is how the scrollable
    // height follows the text.
    Size s = sizeThatFits(bounds().size);
    setContentSize({bounds().width(), s.height});
}

std::optional<std::size_t> TextView::characterIndexAtPoint(Point p) const {
    double inner = bounds().width() - textContainerInset.left - textContainerInset.right;
    PangoLayout* layout = createLayout(inner);
    int index = 0, trailing = 0;
    double x = p.x - textContainerInset.left, y = p.y - textContainerInset.top;
    // trailing is left unused, so a point on the right half of a character still gives that
    // character's own index. Points outside the text give no index.
    gboolean inside = pango_layout_xy_to_index(layout, static_cast<int>(x * PANGO_SCALE),
                                               static_cast<int>(y * PANGO_SCALE), &index, &trailing);
    g_object_unref(layout);
    if (!inside) return std::nullopt;
    return utf16IndexOfUtf8(m_text, static_cast<std::size_t>(index));
}

const TextLink* TextView::linkAtPoint(Point p) const {
    auto index = characterIndexAtPoint(p);
    if (!index) return nullptr;
    for (auto& link : m_links)
        if (link.range.contains(*index)) return &link;
    return nullptr;
}

void TextView::touchesEnded(const Touches& touches) {
    if (touches.empty() || !selectable) return;
    const TextLink* link = linkAtPoint(touches.front().locationInView(this));
    if (!link) {
        ScrollView::touchesEnded(touches);
        return;
    }
    // The delegate may replace the text or the links, which would leave the pointer dangling; the
    // copy and self stay valid through the call.
    TextLink copy = *link;
    auto self = shared_from_this();
    auto d = textDelegate.lock();
    if (!d || d->shouldInteractWithURL(*this, copy.url, copy.range))
        Application::sharedApplication().openURL(copy.url);
}

bool TextView::replaceText(TextRange range, const std::string& replacement) {
    if (!m_editable) return false;
    auto self = shared_from_this();
    std::size_t len = utf16Length(m_text);
    // The location is clamped first so that len minus location cannot underflow. With 5 units, {3,
    // 10} becomes {3, 2}, and the delegate is asked about that clamped range.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    auto d = textDelegate.lock();
    if (d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
    m_text = replaceUtf16(m_text, range, replacement);
    m_links.clear();
    m_runs.clear();
    setNeedsLayout();
    // Text, links and runs are already updated, so the delegate reads the new state.
    if (d) d->textViewDidChange(*this);
    return true;
}

void TextView::describeExtra(std::string& out) const {
    ScrollView::describeExtra(out);
    out += " text=\"" + m_text + "\"";
    if (!m_links.empty()) out += " links=" + std::to_string(m_links.size());
}

} // namespace portico::ui
