/*
 * Sends getDeviceIdentifier and a few broken calls through the bridge, one table row at a time,
 * and compares the scripts the page receives with those the row expects. A row gets a harness
 * built from its own settings, so an open and a closed gate can stand side by side in the table.
 * Rows that expect an answer make the same call twice.
 */
#include "core/UUID.h"
#include "helpers/BridgeHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;

struct Case {
    const char* what;
    Value settings;
    Value body;
    const char* origin;
    // An empty list means the page must get no script. The text "<id>" stands for the identifier,
    // which is known only once the row runs.
    std::vector<std::pair<std::string, std::string>> answers; // (page function, text)
};

TEST(DeviceCommandsTable, TableOfCalls) {
    const Value open = {{"JSControlDeviceID", "1"}};
    const std::vector<Case> cases = {
        {"the identifier",
         open,
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
         BridgeHarness::kOrigin,
         {{"gotId", "<id>"}}},
        {"a dotted function",
         open,
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "app.gotId"}},
         BridgeHarness::kOrigin,
         {{"app.gotId", "<id>"}}},
        {"a subdomain of the site",
         open,
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
         "https://m.shop.example.com",
         {{"gotId", "<id>"}}},
        {"a closed gate",
         {{"JSControlDeviceID", "0"}},
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
         BridgeHarness::kOrigin,
         {}},
        {"a callback that is no function name",
         open,
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "x);alert(1"}},
         BridgeHarness::kOrigin,
         {}},
        {"no callback", open, {{"methodName", "getDeviceIdentifier"}}, BridgeHarness::kOrigin, {}},
        {"another site's frame",
         open,
         {{"methodName", "getDeviceIdentifier"}, {"callbackMethod", "gotId"}},
         "https://evil.example.net",
         {}},
        {"an unknown command",
         open,
         {{"methodName", "noSuchCommand"}, {"callbackMethod", "gotId"}},
         BridgeHarness::kOrigin,
         {}},
        {"no methodName", open, {{"callbackMethod", "gotId"}}, BridgeHarness::kOrigin, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeHarness harness(c.settings);
        // Read before the call, so the command has to hand out this stored identifier and not make
        // another.
        const std::string id = UUID::getUUID();
        std::vector<std::string> expected;
        for (const auto& [function, text] : c.answers)
            expected.push_back(BridgeHarness::answer(function, text == "<id>" ? id : text, c.origin));
        EXPECT_EQ(harness.call(c.body, c.origin), expected);
        // The identifier is kept: a second call answers the same one.
        if (!c.answers.empty()) {
            EXPECT_EQ(harness.call(c.body, c.origin), expected);
        }
    }
}

} // namespace
} // namespace portico
