#include "app/AppDelegate.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace portico {

namespace {
std::mutex g_delegateLock;
std::unique_ptr<AppDelegate> g_delegate;
std::atomic<AppDelegate*> g_current{nullptr};
} // namespace

AppDelegate& AppDelegate::shareInstance() {
    if (AppDelegate* current = g_current.load(std::memory_order_acquire)) return *current;
    std::lock_guard lock(g_delegateLock);
    if (!g_delegate) {
        g_delegate = std::make_unique<AppDelegate>();
        g_current.store(g_delegate.get(), std::memory_order_release);
    }
    return *g_delegate;
}

namespace testing {
void resetAppDelegate() {
    std::lock_guard lock(g_delegateLock);
    g_current.store(nullptr, std::memory_order_release);
    g_delegate.reset();
}
} // namespace testing

} // namespace portico
