/*
 * Runs GStreamer's initialisation under a once flag and keeps the failure text, so that later
 * callers get the first outcome.
 */
#include "gtk/GStreamerStart.h"

#include "platform/foundation/Log.h"

#include <gst/gst.h>

#include <mutex>
#include <string>

namespace portico::gtk {

bool startGStreamer(std::string_view area, std::string_view what) {
    static std::once_flag once;
    static std::string failure; // empty when it started
    std::call_once(once, [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return;
        failure = error ? error->message : "GStreamer did not start";
        if (error) g_error_free(error);
    });
    // call_once returns after the first run has finished, so failure is read without a lock.
    if (failure.empty()) return true;
    log::info(area, "no " + std::string(what) + ": " + failure);
    return false;
}

} // namespace portico::gtk
