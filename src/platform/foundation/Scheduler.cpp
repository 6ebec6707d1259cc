#include "platform/foundation/Scheduler.h"

#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Installed.h"

namespace portico::fnd {

namespace {

// Lives until the process ends: views and timers that static singletons keep are released during
// exit, after function-local statics may already be gone, and still cancel their timers.
Installed<Scheduler>& installed() {
    static auto* scheduler = new Installed<Scheduler>(
        +[]() -> std::unique_ptr<Scheduler> { return std::make_unique<GLibScheduler>(); });
    return *scheduler;
}

} // namespace

Scheduler& Scheduler::main() {
    return installed().get();
}

std::unique_ptr<Scheduler> Scheduler::install(std::unique_ptr<Scheduler> scheduler) {
    return installed().install(std::move(scheduler));
}

} // namespace portico::fnd
