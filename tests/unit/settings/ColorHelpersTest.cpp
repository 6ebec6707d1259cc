/*
 * Checks how setting texts become colours and how a colour becomes a dictionary. Both tests run
 * tables of texts through the converters and hand each result to expectColor, which also covers
 * results that hold no colour at all. The tables fix the difference between a clear colour, no
 * colour and black.
 */
#include "settings/ColorHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace portico {
namespace {

using fnd::Value;

// The presence check is fatal, so got is not read when it is empty. It leaves only this helper, so
// the caller's loop still tries the remaining rows.
void expectColor(const std::optional<ui::Color>& got, std::optional<ui::Color> want,
                 const std::string& text) {
    ASSERT_EQ(got.has_value(), want.has_value()) << text;
    if (!want) return;
    EXPECT_NEAR(got->red, want->red, 1e-6) << text;
    EXPECT_NEAR(got->green, want->green, 1e-6) << text;
    EXPECT_NEAR(got->blue, want->blue, 1e-6) << text;
    EXPECT_NEAR(got->alpha, want->alpha, 1e-6) << text;
}

TEST(ColorHelpersTest, HexStringWithAlpha) {
    const auto orange = ui::Color::rgba(0xFF / 255.0, 0x88 / 255.0, 0x00 / 255.0, 0.5);
    struct Case {
        Value text;
        std::optional<ui::Color> want;
    };
    // Surrounding blanks and a prefix are dropped. Texts under six characters give clear, while
    // longer ones not left with six digits give nothing. A pair is read up to its first non-digit:
    // "1G" is 1, not 0x10.
    const Case cases[] = {
        {"#FF8800", orange},
        {"0xff8800 ", orange}, // lower-case prefix and a trailing blank
        {"\n ff8800\t", orange},
        {"FF8800", orange},
        {"", ui::Color::clear()},
        {Value(), ui::Color::clear()},
        {"#F80", ui::Color::clear()},                         // 4 characters
        {"FF880", ui::Color::clear()},                        // 5 characters
        {"FF88001", std::nullopt},                            // seven digits: no colour
        {"0x#FF88", std::nullopt},                            // seven characters, four left
        {"GG8800", ui::Color::rgba(0, 0x88 / 255.0, 0, 0.5)}, // a pair without digits counts 0
        {"1G8800", ui::Color::rgba(1 / 255.0, 0x88 / 255.0, 0, 0.5)},
        {123456, ui::Color::rgba(0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0.5)}, // a number setting
    };
    for (const auto& c : cases)
        expectColor(colorWithHexString(c.text, 0.5f), c.want, c.text.dump());
    expectColor(colorWithHexString(std::string("#FF8800"), 0.5f), orange, "std::string");
}

TEST(ColorHelpersTest, HexStringWithAlphaFirstAndHexNumber) {
    expectColor(colorWithHexString("#80FF0000"), ui::Color::rgba(1, 0, 0, 128 / 255.0), "#80FF0000");
    // Without an alpha argument the text must carry its alpha pair first, so six digits give
    // clear, not opaque red.
    expectColor(colorWithHexString("#FF0000"), ui::Color::clear(), "#FF0000");
    expectColor(colorWithHexString(""), ui::Color::clear(), "");

    struct Case {
        const char* text;
        ui::Color want;
    };
    // Empty text is clear, but text without leading digits is the number 0, opaque black. Reading
    // stops at the first non-digit, so "1E88E5xyz" keeps 1E88E5.
    const Case cases[] = {
        {"ff0000", ui::Color::rgba(1, 0, 0, 1)},
        {"0xff0000", ui::Color::rgba(1, 0, 0, 1)},
        {"", ui::Color::clear()},
        {"#ff0000", ui::Color::rgba(0, 0, 0, 1)}, // reads as 0: black
        {"zz", ui::Color::rgba(0, 0, 0, 1)},
        {"1E88E5xyz", ui::Color::rgba(0x1E / 255.0, 0x88 / 255.0, 0xE5 / 255.0, 1)},
        {"12345678", ui::Color::rgba(0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0, 1)}, // higher bits ignored
    };
    for (const auto& c : cases)
        expectColor(colorWithHexNumber(c.text), c.want, c.text);
    expectColor(colorWithHexNumber("FFFFFF", 0.3), ui::Color::rgba(1, 1, 1, 0.3), "alpha");

    // Channels are fractions from 0 to 1; these four are exact in binary, so plain equality works.
    const Value rgb = getRGBDictionary(ui::Color::rgba(1, 0.5, 0, 0.25));
    EXPECT_EQ(rgb, (Value{{"R", 1.0}, {"G", 0.5}, {"B", 0.0}, {"A", 0.25}}));
}

} // namespace
} // namespace portico
