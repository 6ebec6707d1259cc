#include "platform/foundation/Scheduler.h"

#include "platform/foundation/GLibScheduler.h"
#include "platform/foundation/Installed.h"

namespace portico::fnd {

namespace {

Installed<Scheduler>& installed() {
    static Installed<Scheduler> scheduler(
        +[]() -> std::unique_ptr<Scheduler> { return std::make_unique<GLibScheduler>(); });
    return scheduler;
}

} // namespace

Scheduler& Scheduler::main() {
    return installed().get();
}

std::unique_ptr<Scheduler> Scheduler::install(std::unique_ptr<Scheduler> scheduler) {
    return installed().install(std::move(scheduler));
}

} // namespace portico::fnd
