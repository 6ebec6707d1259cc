// Helpers that run the default GLib main context (the application's main queue) for a bounded time.
// Main thread only. Every wait in a test goes through spinUntil with a short time-out.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace portico::support {

// Iterates the default GMainContext until pred() is true or `timeout` passes. Returns pred().
bool spinUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Iterates the default GMainContext for `duration` (to let events that must not happen show up).
void spinFor(std::chrono::milliseconds duration);

// Starts an asynchronous call with a completion handler and iterates the main context until the
// handler has given its answer or `timeout` passes; the answer, or nothing. The handler holds the
// answer's slot itself: an answer that comes after the time-out must not write into the stack of a
// caller that has returned (that corrupted the memory of a whole test run).
template <typename T, typename Start>
std::optional<T> awaitAnswer(Start&& start, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto slot = std::make_shared<std::optional<T>>();
    std::forward<Start>(start)([slot](T answer) { *slot = std::move(answer); });
    spinUntil([&slot] { return slot->has_value(); }, timeout);
    return std::move(*slot);
}

// The same for a completion handler without an answer: true once it has been called.
template <typename Start>
bool awaitCompletion(Start&& start, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto done = std::make_shared<bool>(false);
    std::forward<Start>(start)([done] { *done = true; });
    return spinUntil([&done] { return *done; }, timeout);
}

} // namespace portico::support
