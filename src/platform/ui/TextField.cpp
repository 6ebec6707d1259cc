/*
 * Holds the text and editing state of a single field and asks a weakly held delegate before
 * changing either. insertText and deleteBackward both go through replaceText, which checks the
 * edit, stores it and sends the editing-changed event. Ranges count UTF-16 units while the string
 * itself is stored as UTF-8.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

namespace portico::ui {

void TextField::setText(const std::string& text) {
    m_text = text;
    setNeedsDisplay();
}
void TextField::setPlaceholder(const std::string& p) {
    m_placeholder = p;
    setNeedsDisplay();
}
void TextField::setFont(const Font& f) {
    m_font = f;
    setNeedsDisplay();
}
void TextField::setTextColor(const Color& c) {
    m_textColor = c;
    setNeedsDisplay();
}

bool TextField::becomeFirstResponder() {
    if (m_editing) return true;
    if (!isEnabled()) return false;
    auto self = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textFieldShouldBeginEditing(*this)) return false;
    // Set before the callbacks, so a nested becomeFirstResponder returns at once instead of
    // announcing a second start.
    m_editing = true;
    if (d) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidBegin);
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!m_editing) return true;
    auto self = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textFieldShouldEndEditing(*this)) return false;
    m_editing = false;
    if (d) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(kControlEventEditingDidEnd);
    setNeedsDisplay();
    return true;
}

bool TextField::replaceText(TextRange range, const std::string& replacement) {
    auto self = shared_from_this();
    std::size_t len = utf16Length(m_text);
    // Out-of-range edits are trimmed before the delegate sees them. In a text of 5 units, {3, 10}
    // becomes {3, 2} and {9, 1} becomes {5, 0}, an append.
    range.location = std::min(range.location, len);
    range.length = std::min(range.length, len - range.location);
    if (auto d = delegate.lock(); d && !d->shouldChangeCharacters(*this, range, replacement)) return false;
    std::string next = replaceUtf16(m_text, range, replacement);
    // An edit that would exceed the limit is refused whole, not cut short. Zero means no limit,
    // and setText does not check it.
    if (maxLength > 0 && utf16Length(next) > maxLength) return false;
    m_text = next;
    setNeedsDisplay();
    sendActionsForControlEvents(kControlEventEditingChanged);
    return true;
}

bool TextField::insertText(const std::string& text) {
    return replaceText({utf16Length(m_text), 0}, text);
}

bool TextField::deleteBackward() {
    std::size_t len = utf16Length(m_text);
    // Without this return, size() - 1 below would wrap around on an empty string.
    if (len == 0) return false;
    // Remove the whole last character (two units for a surrogate pair).
    std::size_t start = utf16IndexOfUtf8(m_text, m_text.size() - 1);
    return replaceText({start, len - start}, "");
}

void TextField::returnKey() {
    auto self = shared_from_this();
    auto d = delegate.lock();
    bool ok = !d || d->textFieldShouldReturn(*this);
    if (ok) sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
}

void TextField::clear() {
    // Clearing has its own delegate question and does not ask shouldChangeCharacters.
    if (auto d = delegate.lock(); d && !d->textFieldShouldClear(*this)) return;
    m_text.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(kControlEventEditingChanged);
}

std::string TextField::displayText() const {
    if (!secureTextEntry) return m_text;
    std::string out;
    // One bullet per UTF-16 unit, so a surrogate pair shows as two.
    for (std::size_t i = 0, n = utf16Length(m_text); i < n; ++i)
        out += "\u2022";
    return out;
}

Size TextField::intrinsicContentSize() const {
    Size s = m_font.measure(m_text.empty() ? m_placeholder : displayText());
    return {s.width + 8, std::max(s.height, m_font.lineHeight()) + 8};
}

void TextField::describeExtra(std::string& out) const {
    // Secure fields put bullets in the description instead of the text.
    out += " text=\"" + (secureTextEntry ? displayText() : m_text) + "\"";
    if (!m_placeholder.empty()) out += " placeholder=\"" + m_placeholder + "\"";
}

} // namespace portico::ui
