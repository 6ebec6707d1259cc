// The worker threads behind the "global queues": a fixed pool of max(2, hardware threads) workers
// shared by the whole process. post() may be called from any thread; tasks run on a worker, and an
// exception thrown by a task is caught and logged. Workers are detached so that a task still running
// at exit never holds the process up.
#pragma once

#include <functional>
#include <memory>

namespace portico::fnd {

class WorkerPool {
public:
    using Task = std::function<void()>;

    static WorkerPool& shared();

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(Task task);
    unsigned size() const { return m_size; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    unsigned m_size;
};

// Runs a task, catching and logging anything it throws (no exception crosses a queue).
void runTaskSafely(const std::function<void()>& task, const char* where);

} // namespace portico::fnd
