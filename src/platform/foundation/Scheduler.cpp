#include "platform/foundation/Scheduler.h"

#include "platform/foundation/GLibScheduler.h"

#include <mutex>

namespace portico::fnd {

namespace {

std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Scheduler>& installed() {
    static std::unique_ptr<Scheduler> scheduler;
    return scheduler;
}

} // namespace

Scheduler& Scheduler::main() {
    std::lock_guard lock(installMutex());
    auto& scheduler = installed();
    if (!scheduler) scheduler = std::make_unique<GLibScheduler>();
    return *scheduler;
}

std::unique_ptr<Scheduler> Scheduler::install(std::unique_ptr<Scheduler> scheduler) {
    std::lock_guard lock(installMutex());
    auto previous = std::move(installed());
    installed() = std::move(scheduler);
    return previous;
}

} // namespace portico::fnd
