// Every plugged command with bodies a page may get wrong: keys missing, or every key the handlers read
// of one wrong kind (an array, an object, a number, a switch, null, "abc", 7 for a level, a 10 kB
// text). A handler reads such keys as false, 0 or "" and goes on: none may fail, and the container
// still answers afterwards.
#include "bridge/BridgeCommandTable.h"
#include "helpers/BridgeHarness.h"
#include "platform/device/testing/FakeDevices.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/net/testing/FakeReachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;

// The keys the command handlers read from a body.
const char* const kKeys[] = {"alias",   "alpha",     "brightness", "color",     "content",     "foreve",
                             "forever", "funt",      "hidden",     "open",      "orientation", "show",
                             "style",   "system",    "tag",        "title",     "type",        "unlock",
                             "url",     "urlScheme", "volume",     "webviewUrl"};

// Every gate open, and the switches the handlers read themselves.
Value allOpen() {
    Value settings = {{"buildVersion", "7"}, {"JSControlCleanCache", "1"}, {"isOpenOtherApp", "1"}};
    for (const auto& row : BridgeCommandTable::standardRows())
        if (!row.gateKey.empty()) settings[row.gateKey] = "1";
    return settings;
}

TEST(BadInputCommands, WrongOrMissingKeysNeverFailACommand) {
    const std::vector<std::pair<const char*, Value>> kinds = {
        {"missing", Value()},
        {"array", Value::array({1, "a"})},
        {"object", Value{{"a", 1}}},
        {"number 7", 7},
        {"negative", -1.5},
        {"switch", true},
        {"null", Value(nullptr)},
        {"abc", "abc"},
        {"10 kB", std::string(10240, 'w') + "://"},
    };
    for (const auto& [kind, value] : kinds) {
        SCOPED_TRACE(kind);
        BridgeHarness harness(allOpen());
        device::testing::ScopedFakeDevices devices;
        net::testing::ScopedFakeReachability reachability(net::NetworkStatus::ReachableViaWiFi);
        fnd::testing::LogCapture log;
        std::vector<std::string> commands;
        for (const auto& row : BridgeCommandTable::shareInstance().rows())
            if (row.handler) commands.push_back(row.name);
        ASSERT_FALSE(commands.empty());
        for (const auto& command : commands) {
            Value body = {{"methodName", command}, {"callbackMethod", "cb"}};
            if (std::string(kind) != "missing")
                for (const char* key : kKeys)
                    body[key] = value;
            harness.call(body);
            for (const auto& line : log.lines())
                EXPECT_EQ(line.find("failed"), std::string::npos) << command << ": " << line;
            log.clear();
        }
        EXPECT_EQ(harness.call({{"methodName", "getBuild"}, {"callbackMethod", "cb"}}),
                  std::vector<std::string>{BridgeHarness::answer("cb", "7")});
    }
}

} // namespace
} // namespace portico
