// The queues of the system: one main queue (the GLib main loop of the main thread in the app, a
// virtual clock in tests), a pool of workers for the "global queues", and timers.
//
// Scheduler::main() is the one installed scheduler. async/after/every/cancel may be called from any
// thread; tasks given to async/after/every run on the main thread; tasks given to global run on a
// worker and hand their results back with Scheduler::main().async.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace portico::fnd {

class Scheduler {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t; // 0 is never a valid timer

    virtual ~Scheduler() = default;

    static Scheduler& main();
    // Replaces the installed scheduler (at start-up, and by each test); returns the previous one.
    static std::unique_ptr<Scheduler> install(std::unique_ptr<Scheduler> scheduler);

    virtual void async(Task task) = 0;
    virtual void global(Task task) = 0;
    virtual TimerId after(double seconds, Task task) = 0;
    virtual TimerId every(double seconds, Task task) = 0;
    virtual void cancel(TimerId id) = 0;
    // Seconds on this scheduler's clock (monotonic; virtual in tests).
    virtual double now() const = 0;
    // Wall-clock time in seconds since the Unix epoch (virtual in tests, so dates can be faked).
    virtual double wallTime() const = 0;
    // True when called on the thread that runs main-queue tasks, while it runs them. Work that must
    // happen on the main queue may then be done at once instead of being queued.
    virtual bool isOnMainQueue() const { return false; }
};

} // namespace portico::fnd
