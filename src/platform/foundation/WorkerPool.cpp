#include "platform/foundation/WorkerPool.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace portico::fnd {

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Task> tasks;
    bool stopping = false;
};

void runTaskSafely(const std::function<void()>& task, const char* where) {
    try {
        if (task) task();
    } catch (const std::exception& e) {
        log::error("scheduler", std::string(where) + " task threw: " + e.what());
    } catch (...) {
        log::error("scheduler", std::string(where) + " task threw an unknown exception");
    }
}

WorkerPool& WorkerPool::shared() {
    // Lives until the process ends and is never destroyed: waking the workers at exit would let them
    // run their thread-exit clean-up (OpenSSL's, GLib's) while the main thread's exit handlers tear
    // the same libraries down, which corrupts the heap now and then.
    static WorkerPool& pool =
        *std::make_unique<WorkerPool>(std::max(2u, std::thread::hardware_concurrency())).release();
    return pool;
}

WorkerPool::WorkerPool(unsigned threads) : m_state(std::make_shared<State>()), m_size(std::max(1u, threads)) {
    for (unsigned i = 0; i < m_size; ++i) {
        std::thread([state = m_state] {
            for (;;) {
                Task task;
                {
                    std::unique_lock lock(state->mutex);
                    state->ready.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
                    if (state->stopping) return;
                    task = std::move(state->tasks.front());
                    state->tasks.pop_front();
                }
                runTaskSafely(task, "global");
            }
        }).detach();
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->tasks.clear();
    }
    m_state->ready.notify_all();
}

void WorkerPool::post(Task task) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping) return;
        m_state->tasks.push_back(std::move(task));
    }
    m_state->ready.notify_one();
}

} // namespace portico::fnd
