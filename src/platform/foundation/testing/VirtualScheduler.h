// A Scheduler for tests: the main queue runs only when the test drains it, and the clock moves only
// on advance(). Global tasks run on a real worker pool unless inlineGlobal is set, in which case they
// run on the draining thread like main-queue tasks.
#pragma once

#include "platform/foundation/Scheduler.h"

#include <chrono>
#include <functional>

namespace portico::fnd::testing {

class VirtualScheduler : public Scheduler {
public:
    explicit VirtualScheduler(bool inlineGlobal = true);
    ~VirtualScheduler() override;

    void async(Task task) override;
    void global(Task task) override;
    TimerId after(double seconds, Task task) override;
    TimerId every(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;
    double wallTime() const override;
    // The thread that made the scheduler is the one that drains it.
    bool isOnMainQueue() const override;

    // Runs every queued main-queue task (and tasks those queue), but no timer that is not yet due.
    void runPending();
    // Moves the clock forward, running due timers in time order, each followed by runPending().
    void advance(double seconds);
    // Runs the main queue until pred() is true or realTimeout passes (for work on real threads,
    // such as a request to a loopback server). Returns pred().
    bool runUntil(const std::function<bool()>& pred,
                  std::chrono::milliseconds realTimeout = std::chrono::seconds(10));
    void setWallTime(double secondsSinceEpoch);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Installs a fresh VirtualScheduler for the lifetime of the guard and restores the previous one.
class ScopedVirtualScheduler {
public:
    explicit ScopedVirtualScheduler(bool inlineGlobal = true);
    ~ScopedVirtualScheduler();
    VirtualScheduler& operator*() { return *m_scheduler; }
    VirtualScheduler* operator->() { return m_scheduler; }

private:
    VirtualScheduler* m_scheduler;
    std::unique_ptr<Scheduler> m_previous;
};

} // namespace portico::fnd::testing
