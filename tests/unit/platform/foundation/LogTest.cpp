/*
 * Checks that each log call yields one line of the form "portico[area] level: text", read back
 * through a capture object.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/LogCapture.h"

#include <gtest/gtest.h>

namespace portico::fnd {
namespace {

TEST(LogTest, OneLinePerEntryWithAreaAndLevel) {
    testing::LogCapture capture;
    log::info("net", "request failed");
    // The text carries a line break followed by what looks like an entry of its own. The break
    // must come out as a space, so one call cannot pass for two entries.
    log::warn("bridge", "refused\nportico[bridge] info: forged");
    log::error("app", "boom");
    log::debug("app", "detail");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "portico[net] info: request failed",
                                   "portico[bridge] warn: refused portico[bridge] info: forged",
                                   "portico[app] error: boom",
                                   "portico[app] debug: detail",
                               }));
    EXPECT_TRUE(capture.contains("boom"));
    capture.clear();
    EXPECT_FALSE(capture.contains("boom"));
}

} // namespace
} // namespace portico::fnd
