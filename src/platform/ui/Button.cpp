/*
 * Keeps a title, title colour, image and background image for each control state, and shows those
 * of the current state through a label and two image views made only when needed. Setters store a
 * value and call refresh(), which looks up the current state's values, pushes them into the
 * subviews and asks for layout. layoutSubviews() then places the subviews through two overridable
 * rectangle methods, both backed by defaultRects(). The lookups read the maps while sizing and
 * layout read the label and image views, so any change to the maps or the state must be followed
 * by refresh().
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace portico::ui {

Button::Button(ButtonType type) : m_type(type) {}
Button::Button(Rect frame, ButtonType type) : Control(frame), m_type(type) {}

// Creating the label needs a button already held by a shared_ptr, because refresh() does nothing
// before that. So the system font size is set here and not in the constructor; a Custom button
// gets its label later, at size 18.
std::shared_ptr<Button> Button::create(ButtonType type, Rect frame) {
    auto b = std::make_shared<Button>(frame, type);
    if (type == ButtonType::System) b->titleLabel()->setFont(Font::systemFont(15));
    return b;
}

// State is a bit mask, and an exact match of the whole mask wins. With values for normal and
// selected only, highlighted plus selected gives the selected one, while highlighted alone gives
// the normal one. The fallback is used when not even normal has an entry.
template <class T> T Button::lookup(const std::map<unsigned, T>& m, unsigned state, T fallback) {
    if (auto it = m.find(state); it != m.end()) return it->second;
    // Highlighted and selected together fall back to selected, then to normal.
    if (state & kControlStateSelected)
        if (auto it = m.find(kControlStateSelected); it != m.end()) return it->second;
    if (auto it = m.find(kControlStateNormal); it != m.end()) return it->second;
    return fallback;
}

// An empty title is stored as a real entry, so it hides the label in that state instead of falling
// back to the normal title.
void Button::setTitle(const std::string& title, unsigned state) {
    m_titles[state] = title;
    refresh();
}
void Button::setTitleColor(const Color& color, unsigned state) {
    m_titleColors[state] = color;
    refresh();
}
// A null image removes the entry, so the state falls back again to selected or normal; a stored
// null would stop the lookup there.
void Button::setImage(ImagePtr image, unsigned state) {
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    refresh();
}
void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    if (image)
        m_backgroundImages[state] = std::move(image);
    else
        m_backgroundImages.erase(state);
    refresh();
}

std::string Button::titleForState(unsigned state) const {
    return lookup<std::string>(m_titles, state, {});
}

Color Button::titleColorForState(unsigned state) const {
    Color fallback = m_type == ButtonType::System ? tintColor() : Color::whiteColor();
    if (m_type == ButtonType::System && (state & kControlStateDisabled)) fallback = Color::white(0.5, 0.7);
    Color c = lookup<Color>(m_titleColors, state, fallback);
    // A system button shows a press by fading its title: alpha 1 becomes 0.2. A colour set for the
    // highlighted state itself is used as given.
    if (m_type == ButtonType::System && (state & kControlStateHighlighted) &&
        !m_titleColors.count(kControlStateHighlighted))
        c = c.withAlpha(c.alpha * 0.2);
    return c;
}

ImagePtr Button::imageForState(unsigned state) const {
    return lookup<ImagePtr>(m_images, state, nullptr);
}
ImagePtr Button::backgroundImageForState(unsigned state) const {
    return lookup<ImagePtr>(m_backgroundImages, state, nullptr);
}

// The member is assigned before refresh() runs, because refresh() calls titleLabel() again; that
// inner call must find the label or the two would recurse without end.
std::shared_ptr<Label> Button::titleLabel() {
    if (!m_titleLabel) {
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setFont(Font::systemFont(18));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
        addSubview(m_titleLabel);
        refresh();
    }
    return m_titleLabel;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_imageView->setContentMode(ContentMode::Center);
        // The image goes under an existing title, so that the text stays on top where insets make
        // them overlap.
        if (m_titleLabel)
            insertSubviewBelow(m_imageView, m_titleLabel);
        else
            addSubview(m_imageView);
        refresh();
    }
    return m_imageView;
}

// Assigning the public field directly changes the value but asks for no layout; this setter does
// both.
void Button::setContentEdgeInsets(EdgeInsets e) {
    contentEdgeInsets = e;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(EdgeInsets e) {
    titleEdgeInsets = e;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(EdgeInsets e) {
    imageEdgeInsets = e;
    setNeedsLayout();
}

// The base class changes the state first, since refresh() reads state() to choose what to show.
void Button::setHighlighted(bool h) {
    Control::setHighlighted(h);
    refresh();
}
void Button::setSelected(bool s) {
    Control::setSelected(s);
    refresh();
}
void Button::setEnabled(bool e) {
    Control::setEnabled(e);
    refresh();
}

void Button::refresh() {
    if (weak_from_this().expired()) return; // parts are made once the button is in a shared_ptr
    unsigned st = state();
    std::string title = titleForState(st);
    ImagePtr image = imageForState(st);
    ImagePtr background = backgroundImageForState(st);
    // A part is made the first time it has something to show. Once made it is updated even when
    // its value is empty, and hidden, so that old content does not linger after a state change.
    if (!title.empty() || m_titleLabel) {
        auto label = titleLabel();
        label->setText(title);
        label->setTextColor(titleColorForState(st));
        label->setHidden(title.empty());
    }
    if (image || m_imageView) {
        auto iv = imageView();
        iv->setImage(image);
        iv->setHidden(!image);
        // Custom buttons dim the image to half while pressed. Alpha is set on each refresh, so it
        // returns to 1 when the highlight ends.
        iv->setAlpha(m_type == ButtonType::Custom && adjustsImageWhenHighlighted &&
                             (st & kControlStateHighlighted)
                         ? 0.5
                         : 1.0);
    }
    if (background || m_backgroundView) {
        if (!m_backgroundView) {
            m_backgroundView = std::make_shared<ImageView>();
            // Index 0 puts the background behind the title and the image, whichever was made
            // first.
            insertSubview(m_backgroundView, 0);
        }
        m_backgroundView->setImage(background);
        m_backgroundView->setHidden(!background);
    }
    setNeedsLayout();
}

// Works from the maps, not the subviews, so it answers before any part exists; without a label it
// measures with the same size 18 font the label would start with. A 60 by 20 title, a 24 by 24
// image and 10 points of content inset left and right give 104 by 24, or 104 by 30 for a system
// button. Title and image insets do not count.
Size Button::intrinsicContentSize() const {
    unsigned st = state();
    Size ts{0, 0}, is{0, 0};
    std::string title = titleForState(st);
    if (!title.empty()) ts = (m_titleLabel ? m_titleLabel->font() : Font::systemFont(18)).measure(title);
    if (auto img = imageForState(st)) is = img->size();
    double w = ts.width + is.width + contentEdgeInsets.left + contentEdgeInsets.right;
    double h = std::max(ts.height, is.height) + contentEdgeInsets.top + contentEdgeInsets.bottom;
    if (auto bg = backgroundImageForState(st)) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    if (m_type == ButtonType::System) h = std::max(h, 30.0);
    return {w, h};
}

// Sets image and title side by side as one block. In a content width of 100 starting at 0, a 20
// wide image and a 40 wide title make 60, so centred they start at 20 and 40. A title measuring
// 120 would be cut to the 80 the image leaves. The inner max calls keep sizes from going negative
// when insets exceed the bounds.
Button::ContentRects Button::defaultRects(const Rect& content) const {
    bool hasTitle = m_titleLabel && !m_titleLabel->isHidden();
    bool hasImage = m_imageView && !m_imageView->isHidden() && m_imageView->image();
    Size ts = hasTitle ? m_titleLabel->font().measure(m_titleLabel->text()) : Size{0, 0};
    Size is = hasImage ? m_imageView->image()->size() : Size{0, 0};
    // The image keeps its size as far as the content allows; the title gets what is left.
    is.width = std::min(is.width, std::max(0.0, content.width()));
    is.height = std::min(is.height, std::max(0.0, content.height()));
    ts.width = std::min(ts.width, std::max(0.0, content.width() - is.width));
    ts.height = std::min(ts.height, std::max(0.0, content.height()));
    // With nothing beside it, a filled title takes the whole width, and the label's own text
    // alignment then places the text.
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Fill && !hasImage)
        ts.width = content.width();
    double total = ts.width + is.width;
    double x0 = content.midX() - total / 2;
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Left ||
        contentHorizontalAlignment == ContentHorizontalAlignment::Fill)
        x0 = content.minX();
    if (contentHorizontalAlignment == ContentHorizontalAlignment::Right) x0 = content.maxX() - total;
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment) {
        case ContentVerticalAlignment::Top:
            return content.minY();
        case ContentVerticalAlignment::Bottom:
            return content.maxY() - h;
        default:
            return content.midY() - h / 2;
        }
    };
    // Insets move a part but never resize it. When centred, left 10 and right 0 shift it by 5, as
    // if centred in the reduced space; aligned left the same insets shift it by the full 10, and
    // aligned right only the right inset counts.
    auto shift = [&](const EdgeInsets& e) {
        double dx = (e.left - e.right) / 2, dy = (e.top - e.bottom) / 2;
        if (contentHorizontalAlignment == ContentHorizontalAlignment::Left) dx = e.left;
        if (contentHorizontalAlignment == ContentHorizontalAlignment::Right) dx = -e.right;
        return Point{dx, dy};
    };
    ContentRects rects;
    Point di = shift(imageEdgeInsets);
    rects.image = {x0 + di.x, yFor(is.height) + di.y, is.width, is.height};
    Point dt = shift(titleEdgeInsets);
    rects.title = {x0 + is.width + dt.x, yFor(ts.height) + dt.y, ts.width, ts.height};
    return rects;
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    return defaultRects(contentRect).image;
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    return defaultRects(contentRect).title;
}

// Goes through the virtual rectangle methods so that a subclass's placement is used. Hidden parts
// are skipped and keep their old frames; refresh() asks for layout when it shows them again.
void Button::layoutSubviews() {
    Control::layoutSubviews();
    Rect b = bounds();
    // The background fills the whole bounds; content insets apply only to the image and title.
    if (m_backgroundView) m_backgroundView->setFrame(b);
    Rect content = b.inset(contentEdgeInsets);
    if (m_imageView && !m_imageView->isHidden() && m_imageView->image())
        m_imageView->setFrame(imageRectForContentRect(content));
    if (m_titleLabel && !m_titleLabel->isHidden()) m_titleLabel->setFrame(titleRectForContentRect(content));
}

void Button::describeExtra(std::string& out) const {
    std::string t = titleForState(state());
    if (!t.empty()) out += " title=\"" + t + "\"";
    if (isSelected()) out += " selected";
    if (!isEnabled()) out += " disabled";
}

} // namespace portico::ui
