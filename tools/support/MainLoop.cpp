#include "support/MainLoop.h"

#include <glib.h>

namespace portico::support {

namespace {

// Wakes the context at least this often, so that a time-out is noticed while nothing happens.
gboolean wake(gpointer) {
    return G_SOURCE_CONTINUE;
}

} // namespace

bool spinUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    GMainContext* context = g_main_context_default();
    const guint ticker = g_timeout_add(10, wake, nullptr);
    bool done = pred();
    while (!done && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(context, TRUE);
        done = pred();
    }
    g_source_remove(ticker);
    return done;
}

void spinFor(std::chrono::milliseconds duration) {
    spinUntil([] { return false; }, duration);
}

} // namespace portico::support
