/*
 * Keeps one shared pool, made on first request and returned until it is reset.
 */
#include "platform/webview/ProcessPool.h"

namespace portico::webview {

namespace {
std::shared_ptr<ProcessPool>& defaultPoolSlot() {
    static std::shared_ptr<ProcessPool> pool;
    return pool;
}
} // namespace

std::shared_ptr<ProcessPool> ProcessPool::defaultPool() {
    auto& pool = defaultPoolSlot();
    if (!pool) pool = std::make_shared<ProcessPool>();
    return pool;
}

namespace testing {
// Holders of the old pool keep it alive.
void resetDefaultProcessPool() {
    defaultPoolSlot().reset();
}
} // namespace testing

} // namespace portico::webview
