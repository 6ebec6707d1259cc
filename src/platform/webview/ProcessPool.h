// A pool of web-content processes. Web views made with the same pool share their engine context
// (and so the custom URL schemes registered for it). Main queue only.
#pragma once

#include <memory>

namespace portico::webview {

class ProcessPool {
public:
    // What an engine keeps for the pool (its engine context); owned by the pool.
    struct EngineData {
        virtual ~EngineData() = default;
    };

    ProcessPool() = default;
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    // The pool that configurations get unless they are given another.
    static std::shared_ptr<ProcessPool> defaultPool();

    EngineData* engineData() const { return m_engineData.get(); }
    void setEngineData(std::unique_ptr<EngineData> data) { m_engineData = std::move(data); }

private:
    std::unique_ptr<EngineData> m_engineData;
};

namespace testing {
// Forgets the default pool.
void resetDefaultProcessPool();
} // namespace testing

} // namespace portico::webview
