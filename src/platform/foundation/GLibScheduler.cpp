/*
 * Maps scheduler calls onto GLib sources attached to the default main context, and hands global
 * tasks to the worker pool. A timer lives in a shared table from addTimer() until it is cancelled,
 * has fired for the last time or the scheduler goes away; being in the table is what allows it to
 * run. Whoever takes an entry out under the mutex also drops the table's reference to the source.
 * Tasks and GLib's destroy calls run outside the mutex, because they may call back into the
 * scheduler.
 */
#include "platform/foundation/GLibScheduler.h"

#include "platform/foundation/WorkerPool.h"

#include <glib.h>

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace portico::fnd {

struct GLibScheduler::State {
    std::mutex mutex;
    std::unordered_map<TimerId, GSource*> timers; // each holds a reference to its source
    TimerId nextId = 0;
};

namespace {

struct TimerData {
    // Shared ownership keeps the mutex and the table alive for a callback that is still running
    // when the scheduler is destroyed.
    std::shared_ptr<GLibScheduler::State> state;
    Scheduler::TimerId id;
    bool repeats;
    Scheduler::Task task;
};

gboolean runAsync(gpointer data) {
    runTaskSafely(*static_cast<Scheduler::Task*>(data), "main");
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source is destroyed, whether or not the task ran, so the task is freed
// in one place.
void deleteAsync(gpointer data) {
    delete static_cast<Scheduler::Task*>(data);
}

gboolean fireTimer(gpointer data) {
    auto* timer = static_cast<TimerData*>(data);
    {
        // A timer cancelled from another thread after GLib dispatched it does not run.
        std::lock_guard lock(timer->state->mutex);
        // The lock ends with this block, so the task itself may add or cancel timers.
        if (!timer->state->timers.count(timer->id)) return G_SOURCE_REMOVE;
    }
    runTaskSafely(timer->task, "timer");
    if (timer->repeats) return G_SOURCE_CONTINUE;
    GSource* source = nullptr;
    {
        std::lock_guard lock(timer->state->mutex);
        // The entry is gone if the task cancelled its own timer; cancel() has then already
        // released the reference.
        auto it = timer->state->timers.find(timer->id);
        if (it != timer->state->timers.end()) {
            source = it->second;
            timer->state->timers.erase(it);
        }
    }
    if (source) g_source_unref(source);
    return G_SOURCE_REMOVE;
}

void deleteTimer(gpointer data) {
    delete static_cast<TimerData*>(data);
}

guint toMilliseconds(double seconds) {
    // Written as a negation so that NaN gives 0 too, along with zero and negative times.
    if (!(seconds > 0)) return 0;
    // Rounds up so that a timer does not fire early: 0.0015 s gives 2 ms. Values beyond the range
    // of guint are capped, since converting them would be undefined.
    double ms = std::ceil(seconds * 1000.0);
    return ms >= 4294967295.0 ? G_MAXUINT : static_cast<guint>(ms);
}

} // namespace

GLibScheduler::GLibScheduler() : m_state(std::make_shared<State>()) {}

GLibScheduler::~GLibScheduler() {
    std::unordered_map<TimerId, GSource*> timers;
    {
        std::lock_guard lock(m_state->mutex);
        // Emptying the table under the lock makes a timer that is just being dispatched find its
        // id missing and skip its task.
        timers.swap(m_state->timers);
    }
    for (auto& [id, source] : timers) {
        g_source_destroy(source);
        g_source_unref(source);
    }
}

void GLibScheduler::async(Task task) {
    // An idle source rather than g_main_context_invoke: the task must never run inside async()
    // itself, even when the caller already owns the main context.
    GSource* source = g_idle_source_new();
    // Idle sources have a lower priority by default; this puts queued tasks level with timers.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runAsync, new Task(std::move(task)), deleteAsync);
    g_source_attach(source, g_main_context_default());
    // The context holds its own reference after attaching, so ours can go.
    g_source_unref(source);
}

void GLibScheduler::global(Task task) {
    WorkerPool::shared().post(std::move(task));
}

Scheduler::TimerId GLibScheduler::addTimer(double seconds, bool repeats, Task task) {
    guint ms = toMilliseconds(seconds);
    if (repeats && ms == 0) ms = 1; // a repeating timer of no interval would starve the loop
    GSource* source = g_timeout_source_new(ms);
    TimerId id;
    {
        std::lock_guard lock(m_state->mutex);
        id = ++m_state->nextId;
        // Must come before the attach: the main thread may dispatch the source at once, and
        // fireTimer() drops a timer whose id is not in the table.
        m_state->timers.emplace(id, source); // the map keeps our creation reference
    }
    g_source_set_callback(source, fireTimer, new TimerData{m_state, id, repeats, std::move(task)},
                          deleteTimer);
    g_source_attach(source, g_main_context_default());
    return id;
}

Scheduler::TimerId GLibScheduler::after(double seconds, Task task) {
    return addTimer(seconds, false, std::move(task));
}

Scheduler::TimerId GLibScheduler::every(double seconds, Task task) {
    return addTimer(seconds, true, std::move(task));
}

void GLibScheduler::cancel(TimerId id) {
    GSource* source = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        auto it = m_state->timers.find(id);
        // An unknown id, or one that has already fired or been cancelled, is ignored.
        if (it == m_state->timers.end()) return;
        source = it->second;
        m_state->timers.erase(it);
    }
    // Destroying the source frees the task, whose captured objects may call cancel() from their
    // destructors; with the mutex held that would deadlock.
    g_source_destroy(source);
    g_source_unref(source);
}

double GLibScheduler::now() const {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

double GLibScheduler::wallTime() const {
    return static_cast<double>(g_get_real_time()) / 1e6;
}

bool GLibScheduler::isOnMainQueue() const {
    return g_main_context_is_owner(g_main_context_default());
}

} // namespace portico::fnd
