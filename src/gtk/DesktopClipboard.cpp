/*
 * Connects device::Clipboard to the GDK clipboard of the default display. Writing is a direct
 * call, while reading is asynchronous: GDK answers in a callback, which passes the text on to the
 * caller through the main scheduler.
 */
#include "gtk/DesktopClipboard.h"

#include "platform/foundation/Scheduler.h"

#include <gdk/gdk.h>

namespace portico::gtk {

namespace {

class DesktopClipboard : public device::Clipboard {
public:
    explicit DesktopClipboard(GdkClipboard* clipboard) : m_clipboard(clipboard) {}

    void setString(const std::string& text) override { gdk_clipboard_set_text(m_clipboard, text.c_str()); }

    void readString(std::function<void(std::optional<std::string>)> done) override {
        // The read ends after this function has returned and GDK carries just one raw pointer, so
        // the callback moves to the heap; the lambda below takes it back and frees it.
        auto* request = new std::function<void(std::optional<std::string>)>(std::move(done));
        gdk_clipboard_read_text_async(
            m_clipboard, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::function<void(std::optional<std::string>)>> callback(
                    static_cast<std::function<void(std::optional<std::string>)>*>(data));
                g_autofree char* text =
                    gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
                std::optional<std::string> value;
                // A null text, from a failed read or a clipboard without text, reaches the caller
                // as no value.
                if (text != nullptr) value = std::string(text);
                // Moved out of the heap copy, which is freed when this lambda ends, before the
                // queued call needs it.
                if (*callback)
                    fnd::Scheduler::main().async([cb = std::move(*callback), value] { cb(value); });
            },
            request);
    }

private:
    GdkClipboard* m_clipboard; // owned by the display, which outlives the program's windows
};

} // namespace

void installDesktopClipboard() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    device::Clipboard::install(std::make_unique<DesktopClipboard>(gdk_display_get_clipboard(display)));
}

} // namespace portico::gtk
