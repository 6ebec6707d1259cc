// Nothing may unwind through a GLib callback: callbacks run their work through guarded(), which turns
// any exception into an error log line. Main thread, like the callbacks.
#pragma once

#include "platform/foundation/Log.h"

#include <exception>
#include <string>

namespace portico::gtk {

template <class F> void guarded(const char* area, const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(area, std::string(where) + ": " + e.what());
    } catch (...) {
        log::error(area, std::string(where) + ": unknown exception");
    }
}

} // namespace portico::gtk
