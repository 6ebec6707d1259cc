/*
 * Wires ui::Application and the general pasteboard to the desktop: the URL opener, the quit
 * function and a writer for copied text are handed over once and called later.
 */
#include "gtk/DesktopServices.h"

#include "platform/device/DesktopUrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"

#include <gtk/gtk.h>

#include <memory>

namespace portico::gtk {

void installDesktopServices(std::function<void(int)> quit) {
    auto& application = ui::Application::sharedApplication();
    application.setUrlOpener(std::make_shared<device::DesktopUrlOpener>());
    application.setTerminator(std::move(quit));
    // Copied texts reach the desktop's clipboard.
    ui::Pasteboard::generalPasteboard().setSystemWriter([](const std::string& text) {
        // The display is looked up at each copy; without one, the text doesn't reach the desktop.
        if (GdkDisplay* display = gdk_display_get_default())
            gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
    });
}

} // namespace portico::gtk
