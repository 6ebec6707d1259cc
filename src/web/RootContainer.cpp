#include "web/RootContainer.h"

#include <mutex>

namespace portico {

namespace {
// The root container may be made on any thread (sharedSliderController is safe for that).
std::mutex g_lock;
std::weak_ptr<RootContainer> g_container;
} // namespace

std::shared_ptr<RootContainer> RootContainer::shared() {
    std::lock_guard lock(g_lock);
    return g_container.lock();
}

void RootContainer::setShared(std::weak_ptr<RootContainer> container) {
    std::lock_guard lock(g_lock);
    g_container = std::move(container);
}

} // namespace portico
