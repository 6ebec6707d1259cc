#include "bridge/handlers/BridgeHandlers.h"

#include "bridge/BridgeCommandTable.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

TEST(BridgeHandlers, PlugIntoTheSharedTableOnceOnly) {
    testing::resetBridgeCommandTable();
    auto& table = BridgeCommandTable::shareInstance();
    EXPECT_FALSE(table.find("getDeviceIdentifier")->handler); // the table comes without handlers
    ASSERT_TRUE(plugBridgeHandlers(table).ok());
    EXPECT_TRUE(table.find("getDeviceIdentifier")->handler);
    // A second start-up on the same table is refused, naming the family and the command.
    auto again = plugBridgeHandlers(table);
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.error().message.find("getDeviceIdentifier"), std::string::npos);
    testing::resetBridgeCommandTable();
}

} // namespace
} // namespace portico
