#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

class LaunchTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        portico::testing::installSettings(fnd::Value::object());
    }
    fnd::testing::ScopedVirtualScheduler scheduler;
};

// Handlers that do not fit the command table (here: plugged already) stop the start-up before any
// screen is built, with a message naming the command.
TEST_F(LaunchTest, HandlersThatDoNotFitTheTableStopTheStartUp) {
    ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    auto launched = launchApplication(LaunchOptions{}, window);
    ASSERT_FALSE(launched.ok());
    EXPECT_NE(launched.error().message.find("getDeviceIdentifier"), std::string::npos);
    EXPECT_FALSE(window->rootViewController());
}

} // namespace
} // namespace portico
