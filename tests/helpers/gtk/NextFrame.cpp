/*
 * Queues a redraw and spins the main loop until the frame clock reports that painting is over.
 */
#include "helpers/gtk/NextFrame.h"

#include "support/MainLoop.h"

#include <chrono>

namespace portico::testing {

bool waitForNextFrame(GtkWindow* window) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    // A window that isn't realized has no frame clock.
    if (clock == nullptr) return false;
    bool painted = false;
    const gulong id = g_signal_connect_swapped(clock, "after-paint",
                                               G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    gtk_widget_queue_draw(GTK_WIDGET(window));
    const bool ok = support::spinUntil([&] { return painted; }, std::chrono::seconds(3));
    // The handler points at the local flag, so it must go before returning, also after a timeout.
    g_signal_handler_disconnect(clock, id);
    return ok;
}

} // namespace portico::testing
