// The application's scheduler: the main queue is the default GLib main context (run by the main
// thread's main loop), the global queues are the shared WorkerPool, timers are GLib timeout sources.
// Every method may be called from any thread; main-queue tasks and timers run on the thread that
// iterates the default main context.
#pragma once

#include "platform/foundation/Scheduler.h"

#include <memory>

namespace portico::fnd {

class GLibScheduler : public Scheduler {
public:
    GLibScheduler();
    ~GLibScheduler() override; // cancels the timers it still has

    void async(Task task) override;
    void global(Task task) override;
    TimerId after(double seconds, Task task) override;
    TimerId every(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;
    double wallTime() const override;
    // The calling thread owns the default main context (it is iterating it).
    bool isOnMainQueue() const override;

    struct State;

private:
    TimerId addTimer(double seconds, bool repeats, Task task);
    std::shared_ptr<State> m_state;
};

} // namespace portico::fnd
