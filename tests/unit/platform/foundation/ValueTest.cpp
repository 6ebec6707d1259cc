#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <limits>

namespace portico::fnd {
namespace {

TEST(ValueTest, BoolValueOfTexts) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"", false},     {"0", false},    {"0.5", false}, {"-1", true},  {"01", true},   {"YES", true},
        {"yes", true},   {"true", true},  {"True", true}, {"NO", false}, {"no", false},  {"false", false},
        {"  1", true},   {"+0009", true}, {"000", false}, {"-0", false}, {"abc", false}, {"9", true},
        {"\t\nY", true}, {" - 1", false}, {"0x1", false}, {"+", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boolValue(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(boolValue(Value(c.text)), c.expected) << '"' << c.text << '"';
    }
}

TEST(ValueTest, BoolValueOfOtherValues) {
    EXPECT_TRUE(boolValue(Value(1)));
    EXPECT_TRUE(boolValue(Value(-3)));
    EXPECT_TRUE(boolValue(Value(0.5)));
    EXPECT_TRUE(boolValue(Value(true)));
    EXPECT_FALSE(boolValue(Value(0)));
    EXPECT_FALSE(boolValue(Value(0.0)));
    EXPECT_FALSE(boolValue(Value(false)));
    EXPECT_FALSE(boolValue(Value()));
    EXPECT_FALSE(boolValue(Value::array({1})));
    EXPECT_FALSE(boolValue(Value::object({{"a", 1}})));
}

TEST(ValueTest, IntValue) {
    struct Case {
        Value value;
        std::int64_t expected;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"  -42", -42},
        {"+7", 7},
        {"3.9", 3},
        {"", 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {5.7, 5},
        {-5.7, -5},
        {1e30, std::numeric_limits<std::int64_t>::max()},
        {true, 1},
        {Value(), 0},
        {Value::array(), 0},
        {Value(std::uint64_t(18446744073709551615ull)), std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(intValue(c.value), c.expected) << c.value.dump();
    EXPECT_EQ(intValue(std::string("8")), 8);
    EXPECT_EQ(intValue("8"), 8);
}

TEST(ValueTest, FloatValue) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1.5", 1.5},  {" -2.25xyz", -2.25}, {".5", 0.5},  {"5.", 5.0},      {"1e3", 1000.0}, {"1e", 1.0},
        {"1e+", 1.0},  {"abc", 0.0},         {"", 0.0},    {"+.", 0.0},      {"inf", 0.0},    {"nan", 0.0},
        {"0x10", 0.0}, {"1e-400", 0.0},      {"2E2", 200}, {"  12,5", 12.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(floatValue(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(floatValue("1e400")));
    EXPECT_DOUBLE_EQ(floatValue(Value(3)), 3.0);
    EXPECT_DOUBLE_EQ(floatValue(Value("0.25")), 0.25);
    EXPECT_DOUBLE_EQ(floatValue(Value()), 0.0);
}

TEST(ValueTest, DescribeLikeTheFormatSpecifier) {
    struct Case {
        Value value;
        const char* expected;
    } cases[] = {
        {123, "123"},
        {-4, "-4"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {100.0, "100"},
        {1.0 / 3.0, "0.3333333333333333"},
        {true, "1"},
        {false, "0"},
        {"text", "text"},
        {"", ""},
        {Value(), "(null)"},
        {Value::array({1, "a"}), "[1,\"a\"]"},
        {Value::object({{"k", "v"}}), "{\"k\":\"v\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.value), c.expected) << c.value.dump();
}

TEST(ValueTest, FindAndTextOf) {
    Value dict = {{"s", "x"}, {"n", 12}, {"f", 2.5}, {"b", true}, {"z", nullptr}, {"a", Value::array()}};
    EXPECT_EQ(find(dict, "missing"), nullptr);
    EXPECT_EQ(find(dict, "z"), nullptr);
    EXPECT_EQ(find(Value::array({1}), "s"), nullptr);
    ASSERT_NE(find(dict, "n"), nullptr);
    EXPECT_EQ(*find(dict, "n"), 12);

    EXPECT_EQ(textOf(dict, "s"), "x");
    EXPECT_EQ(textOf(dict, "n"), "12");
    EXPECT_EQ(textOf(dict, "f"), "2.5");
    EXPECT_EQ(textOf(dict, "b"), "1");
    EXPECT_EQ(textOf(dict, "z"), std::nullopt);
    EXPECT_EQ(textOf(dict, "a"), std::nullopt);
    EXPECT_EQ(textOf(dict, "missing"), std::nullopt);
}

} // namespace
} // namespace portico::fnd
