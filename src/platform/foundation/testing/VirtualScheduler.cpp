/*
 * Runs queued tasks and timers on a clock that moves only when told to, all through one shared
 * state behind a mutex. async() and addTimer() put work in; runPending(), advance() and runUntil()
 * take it out on the calling thread, with the lock released while a task runs, so a task may
 * itself post work or set and cancel timers. The timers map orders what is waiting, and keys leads
 * from an id to its place there.
 */
#include "platform/foundation/testing/VirtualScheduler.h"

#include "platform/foundation/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include <glib.h>

namespace portico::fnd::testing {

namespace {

struct Timer {
    Scheduler::TimerId id;
    double interval; // 0 for a one-shot timer
    std::shared_ptr<Scheduler::Task> task;
};

// Timers ordered by due time, then by the order they were set.
using TimerKey = std::pair<double, std::uint64_t>;

struct SchedulerState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Scheduler::Task> queue;
    std::map<TimerKey, Timer> timers;
    std::unordered_map<Scheduler::TimerId, TimerKey> keys; // live timers (a running repeating timer included)
    Scheduler::TimerId nextId = 0;
    std::uint64_t nextSeq = 0;
    double now = 0;
    // Wall time is wallBase + now, so it moves together with the virtual clock.
    double wallBase = 0;
    bool inlineGlobal = true;
    std::thread::id owner = std::this_thread::get_id();
};

} // namespace

struct VirtualScheduler::State : SchedulerState {};

VirtualScheduler::VirtualScheduler(bool inlineGlobal) : m_state(std::make_shared<State>()) {
    m_state->inlineGlobal = inlineGlobal;
    m_state->wallBase = static_cast<double>(g_get_real_time()) / 1e6;
}

VirtualScheduler::~VirtualScheduler() = default;

void VirtualScheduler::async(Task task) {
    // Once the task is queued, the main thread may run it and drop the scheduler before this
    // thread wakes it, so the wake-up goes through a reference of our own.
    std::shared_ptr<State> state = m_state;
    {
        std::lock_guard lock(state->mutex);
        state->queue.push_back(std::move(task));
    }
    state->posted.notify_all();
}

void VirtualScheduler::global(Task task) {
    if (m_state->inlineGlobal) {
        // Joins the same queue as main tasks, so it runs in posting order with them and not before
        // the next drain.
        async(std::move(task));
        return;
    }
    WorkerPool::shared().post(std::move(task));
}

namespace {

Scheduler::TimerId addTimer(SchedulerState& state, double seconds, double interval, Scheduler::Task task) {
    std::lock_guard lock(state.mutex);
    Scheduler::TimerId id = ++state.nextId;
    double delay = seconds > 0 ? seconds : 0;
    // With now = 5 and seconds = 2 the key is {7, n}; another timer then set for 7 gets n + 1 and
    // fires after it.
    TimerKey key{state.now + delay, ++state.nextSeq};
    state.timers.emplace(key, Timer{id, interval, std::make_shared<Scheduler::Task>(std::move(task))});
    state.keys.emplace(id, key);
    return id;
}

} // namespace

Scheduler::TimerId VirtualScheduler::after(double seconds, Task task) {
    return addTimer(*m_state, seconds, 0, std::move(task));
}

Scheduler::TimerId VirtualScheduler::every(double seconds, Task task) {
    // A repeating timer of no interval would never let the clock move.
    double interval = seconds > 0.001 ? seconds : 0.001;
    return addTimer(*m_state, interval, interval, std::move(task));
}

void VirtualScheduler::cancel(TimerId id) {
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->keys.find(id);
    if (it == m_state->keys.end()) return;
    // A repeating timer that is running right now has no entry here, so this erases nothing;
    // dropping its id from keys is what stops fireNextTimer() from setting it again.
    m_state->timers.erase(it->second);
    m_state->keys.erase(it);
}

double VirtualScheduler::now() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->now;
}

double VirtualScheduler::wallTime() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->wallBase + m_state->now;
}

bool VirtualScheduler::isOnMainQueue() const {
    return std::this_thread::get_id() == m_state->owner;
}

void VirtualScheduler::setWallTime(double secondsSinceEpoch) {
    std::lock_guard lock(m_state->mutex);
    // Takes off the virtual time already passed: with now = 30 and 1000 given, wallBase becomes
    // 970 and wallTime() reads 1000.
    m_state->wallBase = secondsSinceEpoch - m_state->now;
}

namespace {

// Fires the earliest timer due at or before `limit`; returns false when there is none.
bool fireNextTimer(SchedulerState& state, double limit) {
    Timer timer;
    {
        std::lock_guard lock(state.mutex);
        if (state.timers.empty()) return false;
        auto it = state.timers.begin();
        if (it->first.first > limit) return false;
        // The clock moves before the task runs, so now() inside the task reads the timer's due
        // time. An overdue timer never moves it back.
        if (it->first.first > state.now) state.now = it->first.first;
        timer = std::move(it->second);
        state.timers.erase(it);
        // A one-shot id is forgotten before its task runs; a repeating id stays as the mark that
        // the timer is still live.
        if (timer.interval <= 0) state.keys.erase(timer.id);
    }
    runTaskSafely(*timer.task, "timer");
    if (timer.interval > 0) {
        std::lock_guard lock(state.mutex);
        auto key = state.keys.find(timer.id);
        if (key != state.keys.end()) { // not cancelled while it ran
            // Counts from the last due time, not from the end of the task: an interval of 0.5 set
            // at 0 fires at 0.5, 1.0 and 1.5. The new sequence number puts it behind timers
            // already waiting for the same time.
            TimerKey next{key->second.first + timer.interval, ++state.nextSeq};
            key->second = next;
            state.timers.emplace(next, std::move(timer));
        }
    }
    return true;
}

bool drainQueue(SchedulerState& state) {
    bool ran = false;
    for (;;) {
        Scheduler::Task task;
        {
            std::lock_guard lock(state.mutex);
            if (state.queue.empty()) return ran;
            // Moved out under the lock but run without it, since the task may call async() here
            // and the mutex is not recursive.
            task = std::move(state.queue.front());
            state.queue.pop_front();
        }
        runTaskSafely(task, "main");
        ran = true;
    }
}

} // namespace

void VirtualScheduler::runPending() {
    for (;;) {
        drainQueue(*m_state);
        double now;
        {
            std::lock_guard lock(m_state->mutex);
            now = m_state->now;
        }
        // Only one timer fires per round, so whatever it posts runs before the next timer, even
        // one due at the same time.
        if (!fireNextTimer(*m_state, now)) return;
    }
}

void VirtualScheduler::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(m_state->mutex);
        target = m_state->now + (seconds > 0 ? seconds : 0);
    }
    // The target is fixed before any work runs, and timers set on the way still count: in
    // advance(10) from 0, a timer at 3 that sets another 4 later gives runs at 3 and 7.
    runPending();
    while (fireNextTimer(*m_state, target))
        runPending();
    {
        std::lock_guard lock(m_state->mutex);
        // Covers the rest of the way once no timer is left to fire; the check keeps the clock from
        // going back if a task moved it past the target.
        if (m_state->now < target) m_state->now = target;
    }
    runPending();
}

bool VirtualScheduler::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds realTimeout) {
    auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        runPending();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        // Wake for a post, and now and then to look at state that other threads change directly.
        auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        std::unique_lock lock(m_state->mutex);
        // The queue test catches a task posted between runPending() and this wait, whose notify
        // would otherwise be missed.
        m_state->posted.wait_until(lock, slice, [&] { return !m_state->queue.empty(); });
    }
}

ScopedVirtualScheduler::ScopedVirtualScheduler(bool inlineGlobal) {
    auto scheduler = std::make_unique<VirtualScheduler>(inlineGlobal);
    // Taken before install() receives ownership, as the unique_ptr is empty after the move.
    m_scheduler = scheduler.get();
    m_previous = Scheduler::install(std::move(scheduler));
}

ScopedVirtualScheduler::~ScopedVirtualScheduler() {
    Scheduler::install(std::move(m_previous));
}

} // namespace portico::fnd::testing
