/*
 * Holds the delegate pointer in one atomic; release and acquire show readers everything written
 * before it was stored.
 */
#include "commands/AppDelegateState.h"

#include <atomic>

namespace portico {

namespace {
std::atomic<AppDelegateState*> g_state{nullptr};
}

AppDelegateState* AppDelegateState::shared() {
    return g_state.load(std::memory_order_acquire);
}

void AppDelegateState::setShared(AppDelegateState* state) {
    g_state.store(state, std::memory_order_release);
}

} // namespace portico
