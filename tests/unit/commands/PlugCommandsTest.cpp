#include "commands/PlugCommands.h"

#include "bridge/BridgeCommandTable.h"
#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace portico {
namespace {

class PlugCommandsTest : public portico::testing::PorticoTest {
protected:
};

TEST_F(PlugCommandsTest, PlugIntoTheSharedTableOnceOnly) {
    auto& table = BridgeCommandTable::shareInstance();
    EXPECT_FALSE(table.find("getDeviceIdentifier")->handler); // the table comes without handlers
    ASSERT_TRUE(plugCommands(table).ok());
    EXPECT_TRUE(table.find("getDeviceIdentifier")->handler);
    // A second start-up on the same table is refused, naming the family and the command.
    auto again = plugCommands(table);
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.error().message.find("device and system"), std::string::npos);
    EXPECT_NE(again.error().message.find("getDeviceIdentifier"), std::string::npos);
}

// Keeps the number of commands without a handler in sight: the list is printed, and it shrinks as the
// families grow. It does not fail for a command that is not built yet.
TEST_F(PlugCommandsTest, CommandsWithoutAHandlerAreListed) {
    auto& table = BridgeCommandTable::shareInstance();
    ASSERT_TRUE(plugCommands(table).ok());
    std::vector<std::string> unbuilt;
    for (const auto& row : table.rows())
        if (!row.handler) unbuilt.push_back(row.name);
    std::string list;
    for (const auto& name : unbuilt)
        list += (list.empty() ? "" : " ") + name;
    std::cout << unbuilt.size() << " of " << table.size() << " commands have no handler yet: " << list
              << "\n";
    RecordProperty("commandsWithoutHandler", static_cast<int>(unbuilt.size()));
    EXPECT_LT(unbuilt.size(), table.size()); // the families plugged something
}

} // namespace
} // namespace portico
