// A one-line text field. The window host shows it as a real entry widget and reports edits through
// replaceText/returnKey; the field asks its delegate as the phone does. Main queue only.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextRange.h"

namespace portico::ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // range in UTF-16 units of the current text.
    virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress,
    DecimalPad
};
enum class ReturnKeyType { Default, Go, Search, Send, Done, Next };
enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
public:
    using Control::Control;
    std::string typeName() const override { return "TextField"; }
    bool isNativeWidget() const override { return true; }

    const std::string& text() const { return m_text; }
    // Setting the text from code does not ask the delegate nor send EditingChanged.
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& p);
    std::optional<Color> placeholderColor;
    const Font& font() const { return m_font; }
    void setFont(const Font& f);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment = TextAlignment::Natural;
    bool secureTextEntry = false;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    TextBorderStyle borderStyle = TextBorderStyle::None;
    ViewMode clearButtonMode = ViewMode::Never;
    ViewPtr leftView;
    ViewMode leftViewMode = ViewMode::Never;
    ViewPtr rightView;
    ViewMode rightViewMode = ViewMode::Never;
    std::size_t maxLength = 0; // 0: no limit (our hosts' entry widgets take it)
    std::weak_ptr<TextFieldDelegate> delegate;

    // Focus: asks the delegate, then tells it; the window host follows.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_editing; }
    bool isEditing() const { return m_editing; }

    // --- Input from the host (or a test) ---
    // Replaces a UTF-16 range; false when the delegate refused. Sends EditingChanged.
    bool replaceText(TextRange range, const std::string& replacement);
    // Appends at the end (typing).
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The return key: asks textFieldShouldReturn and sends EditingDidEndOnExit.
    void returnKey();
    // The clear button.
    void clear();

    // The text as drawn (bullets for secure entry).
    std::string displayText() const;
    Size intrinsicContentSize() const override;
    void describeExtra(std::string& out) const override;

private:
    std::string m_text;
    std::string m_placeholder;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    bool m_editing = false;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace portico::ui
