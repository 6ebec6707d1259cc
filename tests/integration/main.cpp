// The integration tests run against real GTK and WebKitGTK under Xvfb: GTK is initialised once, the
// main queue is the GLib main loop of this thread, and web views get the WebKitGTK engine.
#include "gtk/WebKitEngine.h"
#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Scheduler.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No accessibility bus under Xvfb: without this every web process waits for it.
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    gtk_init();
    portico::fnd::Scheduler::install(std::make_unique<portico::fnd::GLibScheduler>());
    portico::gtk::installWebKitEngine();
    return RUN_ALL_TESTS();
}
