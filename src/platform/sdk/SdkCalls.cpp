/*
 * Keeps a log of calls in the order they take the lock and hands out copies, so a reader can go
 * through its list while other threads go on recording.
 */
#include "platform/sdk/SdkCalls.h"

#include <mutex>

namespace portico::sdk {

namespace {
std::mutex g_lock;
std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}
} // namespace

void recordCall(std::string entry) {
    std::lock_guard lock(g_lock);
    calls().push_back(std::move(entry));
}

std::vector<std::string> recordedCalls() {
    std::lock_guard lock(g_lock);
    return calls();
}

namespace testing {
void resetCalls() {
    std::lock_guard lock(g_lock);
    calls().clear();
}
} // namespace testing

} // namespace portico::sdk
