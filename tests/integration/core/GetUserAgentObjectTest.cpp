// The engine's user agent read from a hidden web view of the real engine.
#include "core/GetUserAgentObject.h"
#include "helpers/PorticoTest.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace portico {
namespace {

class GetUserAgentObjectTest : public portico::testing::PorticoTest {};

TEST_F(GetUserAgentObjectTest, UserAgentOfTheRealEngine) {
    auto reader = GetUserAgentObject::create();
    auto agent = support::awaitAnswer<std::string>([&](auto done) { reader->getUserAgentString(done); },
                                                   std::chrono::seconds(20));
    ASSERT_TRUE(agent);
    EXPECT_NE(agent->find("AppleWebKit"), std::string::npos) << *agent;
}

} // namespace
} // namespace portico
