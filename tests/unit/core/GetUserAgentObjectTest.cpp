/*
 * Checks that the web engine's user agent arrives asynchronously: userAgentString() is empty until
 * the queue runs, then holds the same text that the callback received. Nothing may rely on it
 * right after the request.
 */
#include "core/GetUserAgentObject.h"

#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/webview/testing/FakeEngine.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(GetUserAgentObjectTest, ReadsTheEnginesAgent) {
    fnd::testing::ScopedVirtualScheduler sched;
    auto reader = GetUserAgentObject::create();
    std::optional<std::string> told;
    reader->getUserAgentString([&](const std::string& agent) { told = agent; });
    EXPECT_EQ(reader->userAgentString(), "");
    sched->runPending();
    ASSERT_TRUE(told);
    EXPECT_NE(told->find("AppleWebKit"), std::string::npos);
    EXPECT_EQ(reader->userAgentString(), *told);
}

} // namespace
} // namespace portico
