#include "settings/SettingsReaders.h"
#include "helpers/PorticoTest.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;

class SettingsReadersTest : public portico::testing::PorticoTest {
protected:
};

// One row per kind of stored value: what each reader makes of it.
TEST_F(SettingsReadersTest, EveryReaderFollowsThePhoneConversions) {
    struct Case {
        const char* key;
        bool on;
        std::int64_t integer;
        double number;
        const char* text;
    };
    testing::installSettings(Value{{"text", "12.5abc"},
                                   {"yes", "YES"},
                                   {"blank", ""},
                                   {"int", 7},
                                   {"float", 2.5},
                                   {"true", true},
                                   {"false", false},
                                   {"null", nullptr},
                                   {"list", Value::array({1, 2})},
                                   {"dict", Value{{"a", 1}}}});
    const std::vector<Case> cases = {
        {"text", true, 12, 12.5, "12.5abc"},
        {"yes", true, 0, 0, "YES"},
        {"blank", false, 0, 0, ""},
        {"int", true, 7, 7, "7"},
        {"float", true, 2, 2.5, "2.5"},
        {"true", true, 1, 1, "1"}, // a switch is a number, as on the phone
        {"false", false, 0, 0, "0"},
        {"null", false, 0, 0, ""},
        {"missing", false, 0, 0, ""},
        {"list", false, 0, 0, ""}, // lists and dictionaries have no text
        {"dict", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settingOn(c.key), c.on);
        EXPECT_EQ(settingInt(c.key), c.integer);
        EXPECT_DOUBLE_EQ(settingFloat(c.key), c.number);
        EXPECT_EQ(settingText(c.key), c.text);
    }
}

// A count or a time from the settings stays within its range, whatever number the customer wrote:
// one that does not fit an int never wraps around to a few seconds, and no text or infinite number
// makes a wait that never ends.
TEST_F(SettingsReadersTest, CountsStayWithinTheirRange) {
    struct Case {
        const char* key;
        std::int64_t count; // within 0...60
    };
    testing::installSettings(Value{{"plain", "12"},
                                   {"negative", "-4000"},
                                   {"wraps to 10", "4294967306"},
                                   {"huge", "99999999999999999999999"},
                                   {"exponent text", "1e999"},
                                   {"infinite", std::numeric_limits<double>::infinity()},
                                   {"not a number", std::numeric_limits<double>::quiet_NaN()},
                                   {"minus infinite", -std::numeric_limits<double>::infinity()},
                                   {"text", "abc"}});
    const std::vector<Case> cases = {
        {"plain", 12},    {"negative", 0},     {"wraps to 10", 60},   {"huge", 60}, {"exponent text", 1},
        {"infinite", 60}, {"not a number", 0}, {"minus infinite", 0}, {"text", 0},  {"missing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settingCount(c.key, 60), c.count);
    }
}

// The colour reader hands the setting's text to colorWithHexNumber (its cases: ColorHelpersTest).
TEST_F(SettingsReadersTest, ColourReadsTheSettingsTextAsAHexNumber) {
    testing::installSettings(Value{{"red", "FF0000"}, {"blank", ""}, {"number", 255}});
    EXPECT_EQ(settingColor("red", 0.5), ui::Color::rgb255(255, 0, 0, 0.5));
    EXPECT_EQ(settingColor("number"), ui::Color::rgb255(0, 0x02, 0x55)); // "255" read as 0x255
    EXPECT_TRUE(settingColor("blank").isClear());
    EXPECT_TRUE(settingColor("missing").isClear());
}

TEST_F(SettingsReadersTest, LookupAnswersNothingForMissingAndNull) {
    testing::installSettings(Value{{"a", "x"}, {"n", nullptr}});
    auto lookup = settingsLookup();
    EXPECT_EQ(lookup("a"), Value("x"));
    EXPECT_FALSE(lookup("n"));
    EXPECT_FALSE(lookup("missing"));
}

} // namespace
} // namespace portico
