// The integration tests run against real GTK and WebKitGTK under Xvfb: GTK is initialised once, the
// main queue is the GLib main loop of this thread, and web views get the WebKitGTK engine. Website
// data of the default store goes to a temporary folder that is removed at the end.
#include "gtk/WebKitEngine.h"
#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/WebsiteDataStore.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No accessibility bus under Xvfb: without this every web process waits for it.
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    gtk_init();
    portico::fnd::Scheduler::install(std::make_unique<portico::fnd::GLibScheduler>());
    portico::gtk::installWebKitEngine();

    const auto scratch =
        std::filesystem::temp_directory_path() / ("portico-integration-" + std::to_string(::getpid()));
    portico::webview::WebsiteDataStore::setDefaultLibraryDirectory((scratch / "Library").string());
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
