// Helpers that run the default GLib main context (the application's main queue) for a bounded time.
// Main thread only. Every wait in a test goes through spinUntil with a short time-out.
#pragma once

#include <chrono>
#include <functional>

namespace portico::support {

// Iterates the default GMainContext until pred() is true or `timeout` passes. Returns pred().
bool spinUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Iterates the default GMainContext for `duration` (to let events that must not happen show up).
void spinFor(std::chrono::milliseconds duration);

} // namespace portico::support
