/*
 * Keeps a GtkText and a ui::TextField in step. User edits reach the field through signal handlers
 * that run before the entry makes the change, so a refusal by the field can stop the signal and
 * leave the entry as it was. update() goes the other way and copies the field's state into the
 * entry, under a flag that keeps its own text change from coming back as typing. Focus passes in
 * both directions, and each side checks the other's state first so that the exchange ends.
 */
#include "gtk/ViewWidgetTextField.h"

#include "gtk/Guarded.h"
#include "platform/foundation/Log.h"
#include "platform/ui/TextRange.h"

#include <algorithm>
#include <exception>
#include <string>

namespace portico::gtk {

namespace {

// GTK takes the alignment as a fraction from 0 (left) to 1 (right). An alignment not listed here
// goes to 0.
float xalignOf(ui::TextAlignment alignment) {
    switch (alignment) {
    case ui::TextAlignment::Center:
        return 0.5F;
    case ui::TextAlignment::Right:
        return 1.0F;
    default:
        return 0.0F;
    }
}

// Pango colours have 16 bits a channel. The clamp comes before the cast because a value out of
// range would not fit: 1.2 gives 65535, -0.1 gives 0, and 0.5 is cut to 32767.
guint16 channel(double component) {
    return static_cast<guint16>(std::clamp(component, 0.0, 1.0) * 65535.0);
}

} // namespace

TextFieldBinding::TextFieldBinding(const std::shared_ptr<ui::TextField>& field) : m_field(field) {
    // Sinking the floating reference makes it the binding's own, so the entry outlives being
    // removed from its parent.
    m_text = GTK_WIDGET(g_object_ref_sink(gtk_text_new()));
    g_signal_connect(m_text, "insert-text", G_CALLBACK(onInsertText), this);
    g_signal_connect(m_text, "delete-text", G_CALLBACK(onDeleteText), this);
    g_signal_connect(m_text, "activate", G_CALLBACK(onActivate), this);
    m_focus = gtk_event_controller_focus_new();
    g_signal_connect(m_focus, "enter", G_CALLBACK(onFocusEnter), this);
    g_signal_connect(m_focus, "leave", G_CALLBACK(onFocusLeave), this);
    // The widget takes over the controller, so m_focus is valid only as long as m_text and is not
    // unreferenced on its own.
    gtk_widget_add_controller(m_text, m_focus);
    update();
}

TextFieldBinding::~TextFieldBinding() {
    // The handlers hold a bare pointer to this binding, so they go first: unparenting a focused
    // entry may still emit signals.
    g_signal_handlers_disconnect_by_data(m_focus, this);
    g_signal_handlers_disconnect_by_data(m_text, this);
    if (gtk_widget_get_parent(m_text) != nullptr) {
        gtk_widget_unparent(m_text);
    }
    g_object_unref(m_text);
}

void TextFieldBinding::update() {
    auto field = m_field.lock();
    if (!field) {
        return;
    }
    GtkText* text = GTK_TEXT(m_text);
    m_applying = true;
    // Setting equal text again would needlessly move the cursor, so only a real difference is
    // written. The set emits the delete and insert signals, which m_applying makes the handlers
    // ignore.
    if (field->text() != gtk_editable_get_text(GTK_EDITABLE(text))) {
        gtk_editable_set_text(GTK_EDITABLE(text), field->text().c_str());
    }
    m_applying = false;
    const char* placeholder = gtk_text_get_placeholder_text(text);
    if (field->placeholder() != (placeholder != nullptr ? placeholder : "")) {
        gtk_text_set_placeholder_text(text, field->placeholder().c_str());
    }
    gtk_text_set_visibility(text, !field->secureTextEntry);
    // The limit is cut to 32767 before the cast, so a huge maxLength cannot turn into a negative
    // int. GTK reads 0 as no limit.
    gtk_text_set_max_length(text, static_cast<int>(std::min<std::size_t>(field->maxLength, G_MAXINT16)));
    gtk_editable_set_alignment(GTK_EDITABLE(text), xalignOf(field->textAlignment));
    gtk_editable_set_editable(GTK_EDITABLE(text), field->isEnabled());

    PangoAttrList* attributes = pango_attr_list_new();
    PangoFontDescription* font = field->font().pangoDescription();
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(font));
    pango_font_description_free(font);
    const ui::Color& color = field->textColor();
    pango_attr_list_insert(
        attributes, pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue)));
    // The foreground attribute carries no alpha, so opacity needs an attribute of its own.
    pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(channel(color.alpha)));
    gtk_text_set_attributes(text, attributes);
    pango_attr_list_unref(attributes);

    // Focus follows the field's first-responder state.
    const bool focused = gtk_widget_is_focus(m_text);
    // An entry outside a window cannot take focus; a later update() grabs it once there is a root.
    // When both sides agree, neither branch runs.
    if (field->isFirstResponder() && !focused && gtk_widget_get_root(m_text) != nullptr) {
        gtk_widget_grab_focus(m_text);
    } else if (!field->isFirstResponder() && focused) {
        gtk_root_set_focus(gtk_widget_get_root(m_text), nullptr);
    }
}

// GTK counts characters and the field counts UTF-16 units, so the position goes through a byte
// offset. In "a😀b", position 2 is byte 5 and index 3. A position below zero or past the end means
// the end of the text.
std::size_t TextFieldBinding::utf16Index(int characterPosition) const {
    const std::string current = gtk_editable_get_text(GTK_EDITABLE(m_text));
    const long characters = g_utf8_strlen(current.c_str(), -1);
    if (characterPosition < 0 || characterPosition > characters) {
        characterPosition = static_cast<int>(characters);
    }
    const char* at = g_utf8_offset_to_pointer(current.c_str(), characterPosition);
    return ui::utf16IndexOfUtf8(current, static_cast<std::size_t>(at - current.c_str()));
}

void TextFieldBinding::onInsertText(GtkEditable* editable, const char* text, int length, int* position,
                                    gpointer data) {
    auto* self = static_cast<TextFieldBinding*>(data);
    if (self->m_applying) {
        return;
    }
    guarded("TextField", "typing failed", [&] {
        auto field = self->m_field.lock();
        if (!field) {
            return;
        }
        std::string inserted =
            length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
        // An empty range makes this a pure insertion. The index is measured on the old text, since
        // the entry has not inserted anything yet.
        if (!field->replaceText({self->utf16Index(*position), 0}, inserted)) {
            g_signal_stop_emission_by_name(editable, "insert-text");
        }
    });
}

void TextFieldBinding::onDeleteText(GtkEditable* editable, int startPosition, int endPosition,
                                    gpointer data) {
    auto* self = static_cast<TextFieldBinding*>(data);
    if (self->m_applying) {
        return;
    }
    guarded("TextField", "deleting failed", [&] {
        auto field = self->m_field.lock();
        if (!field) {
            return;
        }
        std::size_t start = self->utf16Index(startPosition);
        std::size_t end = self->utf16Index(endPosition);
        // The order is settled after conversion, when an end of -1 has already become the text's
        // length. Unordered indexes would make the unsigned length wrap around.
        if (end < start) {
            std::swap(start, end);
        }
        if (!field->replaceText({start, end - start}, "")) {
            g_signal_stop_emission_by_name(editable, "delete-text");
        }
    });
}

void TextFieldBinding::onActivate(GtkText*, gpointer data) {
    auto* self = static_cast<TextFieldBinding*>(data);
    guarded("TextField", "the return key failed", [&] {
        if (auto field = self->m_field.lock()) {
            field->returnKey();
        }
    });
}

void TextFieldBinding::onFocusEnter(GtkEventControllerFocus*, gpointer data) {
    auto* self = static_cast<TextFieldBinding*>(data);
    guarded("TextField", "focusing failed", [&] {
        auto field = self->m_field.lock();
        if (field && !field->isFirstResponder() && !field->becomeFirstResponder()) {
            // The field refused to edit: the entry gives the focus back.
            GtkWidget* text = self->m_text;
            // The focus change is still under way here, so giving it back waits for the idle loop.
            // The callback gets its own reference to the widget and not the binding, which may be
            // gone by then.
            g_idle_add_once(
                [](gpointer widget) {
                    // Focus may have moved on in the meantime, and must then not be taken from
                    // another widget.
                    if (gtk_widget_is_focus(GTK_WIDGET(widget))) {
                        gtk_root_set_focus(gtk_widget_get_root(GTK_WIDGET(widget)), nullptr);
                    }
                    g_object_unref(widget);
                },
                g_object_ref(text));
        }
    });
}

void TextFieldBinding::onFocusLeave(GtkEventControllerFocus*, gpointer data) {
    auto* self = static_cast<TextFieldBinding*>(data);
    guarded("TextField", "leaving the field failed", [&] {
        auto field = self->m_field.lock();
        // When the field resigned first and update() cleared the focus, there is nothing left to
        // resign.
        if (field && field->isFirstResponder()) {
            field->resignFirstResponder();
        }
    });
}

} // namespace portico::gtk
