#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "app/Seams.h"
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "settings/GetPlist.h"
#include "web/ScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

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

// The start-up fills every seam but those waiting for their feature; one that it left empty stops the
// program with the seam's name.
TEST_F(LaunchTest, AnUnfilledSeamStopsTheStartUpWithItsName) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    ASSERT_TRUE(launchApplication(LaunchOptions{}, window).ok());
    ScreenServices::shared().makeAboutPage = nullptr;
    auto checked = checkSeams();
    ASSERT_FALSE(checked.ok());
    EXPECT_NE(checked.error().message.find("ScreenServices.makeAboutPage"), std::string::npos);
}

// Keeps the seams that wait for a feature in sight: the list is printed; each is a seam the check
// knows, and the start-up leaves it empty (a feature that fills one removes it from the list).
TEST_F(LaunchTest, SeamsWaitingForTheirFeaturesAreListed) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    ASSERT_TRUE(launchApplication(LaunchOptions{}, window).ok());
    const auto names = seamNames();
    const auto unfilled = unfilledSeams();
    std::string list;
    for (const auto& name : seamsWaitingForFeatures()) {
        list += (list.empty() ? "" : " ") + name;
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        EXPECT_NE(std::find(unfilled.begin(), unfilled.end(), name), unfilled.end()) << name << " is filled";
    }
    std::cout << seamsWaitingForFeatures().size() << " of " << names.size()
              << " seams wait for their feature: " << list << "\n";
    RecordProperty("seamsWaitingForFeatures", static_cast<int>(seamsWaitingForFeatures().size()));
}

} // namespace
} // namespace portico
