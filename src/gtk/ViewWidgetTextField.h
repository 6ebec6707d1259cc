// The real entry of a ui::TextField: a GtkText that shows and edits the field's text. Typing,
// deleting and the return key go to the field (whose delegate may refuse a change, which the entry
// then does not make); the entry's focus follows the field's first-responder state and the other
// way round. Main thread only.
#pragma once

#include "platform/ui/TextField.h"

#include <gtk/gtk.h>

#include <memory>

namespace portico::gtk {

class TextFieldBinding {
public:
    explicit TextFieldBinding(const std::shared_ptr<ui::TextField>& field);
    ~TextFieldBinding();
    TextFieldBinding(const TextFieldBinding&) = delete;
    TextFieldBinding& operator=(const TextFieldBinding&) = delete;

    GtkWidget* widget() const { return m_text; }
    std::shared_ptr<ui::TextField> field() const { return m_field.lock(); }

    // Brings the entry in line with the field: text, placeholder, secure entry, length limit,
    // alignment, font and colour, enabled state and focus.
    void update();

private:
    static void onInsertText(GtkEditable* editable, const char* text, int length, int* position,
                             gpointer self);
    static void onDeleteText(GtkEditable* editable, int startPosition, int endPosition, gpointer self);
    static void onActivate(GtkText* text, gpointer self);
    static void onFocusEnter(GtkEventControllerFocus* controller, gpointer self);
    static void onFocusLeave(GtkEventControllerFocus* controller, gpointer self);
    // The UTF-16 index of a character position of the entry's text.
    std::size_t utf16Index(int characterPosition) const;

    std::weak_ptr<ui::TextField> m_field;
    GtkWidget* m_text = nullptr; // a reference of our own
    GtkEventController* m_focus = nullptr;
    bool m_applying = false; // the entry is being changed from the field
};

} // namespace portico::gtk
