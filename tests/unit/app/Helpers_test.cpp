/*
 * Checks the helper functions for colours, dictionaries, strings and files by calling them
 * directly with fixed inputs. Colour results pass through one comparer that tells a missing colour
 * from the clear one. The colour, dictionary and string tests need no set-up, while the file test
 * runs in a fixture that moves the home folder to a temporary directory, so that whatever the
 * helpers write under Documents lands there and is removed afterwards.
 */
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DictionaryHelpers.h"
#include "app/helpers/StringHelpers.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/testing/Reset.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using fnd::Value;

// No colour and the clear colour are different results, so presence is compared first. A mismatch
// there leaves this function before an empty optional is read, and the caller's loop still goes on
// to its next row. Channels are compared with a tolerance because values such as 0x88 / 255 are
// rounded.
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
    // After trimming, fewer than six characters give the clear colour, counted with the prefix
    // still on. Only then is the prefix taken off, and anything but six digits left gives no
    // colour: "0x#FF88" passes the first check with seven characters and fails the second with
    // four.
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
    // Here the first pair is the alpha: 0x80 is 128, so 128 / 255. Six digits lack that pair and
    // give the clear colour, not an opaque red.
    expectColor(colorWithHexString("#80FF0000"), ui::Color::rgba(1, 0, 0, 128 / 255.0), "#80FF0000");
    expectColor(colorWithHexString("#FF0000"), ui::Color::clear(), "#FF0000");
    expectColor(colorWithHexString(""), ui::Color::clear(), "");

    struct Case {
        const char* text;
        ui::Color want;
    };
    // Reading stops at the first character that is no hex digit, and the low 24 bits count:
    // "12345678" keeps 0x345678. Only the empty text is clear; text without leading digits is
    // opaque black.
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

    // These four channel values are exact in binary, so plain equality works without a tolerance.
    const Value rgb = getRGBDictionary(ui::Color::rgba(1, 0.5, 0, 0.25));
    EXPECT_EQ(rgb, (Value{{"R", 1.0}, {"G", 0.5}, {"B", 0.0}, {"A", 0.25}}));
}

TEST(DictionaryHelpersTest, NullSafeReading) {
    const Value d = {{"text", "abc"},
                     {"empty", ""},
                     {"num", 5},
                     {"null", nullptr},
                     {"flag", true},
                     {"dict", {{"a", 1}}},
                     {"list", Value::array({1})}};
    // A number is not turned into text: 5 reads as "", just like a missing key.
    for (const char* key : {"missing", "null", "num", "empty"})
        EXPECT_EQ(stringForKey_qzm(d, key), "") << key;
    EXPECT_EQ(stringForKey_qzm(d, "text"), "abc");
    EXPECT_EQ(stringForKey_qzm(Value("not a dict"), "text"), "");

    // A dictionary found where a list is asked for comes back as a list of one; the other
    // mismatches below give null.
    EXPECT_EQ(objectForKey_qzm(d, "dict", ValueClass::Array), Value::array({Value{{"a", 1}}}));
    EXPECT_EQ(objectForKey_qzm(d, "list", ValueClass::Array), Value::array({1}));
    EXPECT_EQ(objectForKey_qzm(d, "num", ValueClass::Number), 5);
    EXPECT_EQ(objectForKey_qzm(d, "flag", ValueClass::Number), true);
    EXPECT_TRUE(objectForKey_qzm(d, "num", ValueClass::String).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "text", ValueClass::Dictionary).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "null", ValueClass::Array).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "missing", ValueClass::String).is_null());

    // Only nulls directly in the dictionary become ""; those inside "b" and "l" stay.
    const Value nested = {{"a", nullptr}, {"b", {{"c", nullptr}}}, {"l", Value::array({nullptr})}, {"n", 1}};
    EXPECT_EQ(deleteNull(nested),
              (Value{{"a", ""}, {"b", {{"c", nullptr}}}, {"l", Value::array({nullptr})}, {"n", 1}}));
    EXPECT_EQ(deleteNull(Value()), Value::object());
}

TEST(StringHelpersTest, CodingAndDigest) {
    // The separators & = ? / are kept, but % itself becomes %25, so encoding a text twice changes
    // it again.
    EXPECT_EQ(URLEncodedString("a b&c=d?e/f#g%中"), "a%20b&c=d?e/f%23g%25%E4%B8%AD");
    EXPECT_EQ(URLDecodedString("a%20b%E4%B8%AD"), "a b中");
    EXPECT_EQ(URLDecodedString("plain+text"), "plain+text");
    // The length is given because a string built from the bare literal would end at the zero byte.
    EXPECT_EQ(URLDecodedString("a%00b"), std::string("a\0b", 3));
    // "%FF" is a complete escape, but its byte is not valid UTF-8, so it fails like the cut ones.
    for (const char* bad : {"%", "%2", "%zz", "abc%4", "%FF"})
        EXPECT_EQ(URLDecodedString(bad), std::nullopt) << bad;
    EXPECT_EQ(md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5String("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_TRUE(isValidUTF8("中文 text"));
    EXPECT_FALSE(isValidUTF8("\xE4\xB8"));     // cut sequence
    EXPECT_FALSE(isValidUTF8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(isValidUTF8("\xED\xA0\x80")); // surrogate
    EXPECT_EQ(trimBlanksAndLineBreaks(" \t\r\n\v\fa b\n "), "a b");
    EXPECT_EQ(trimBlanksAndLineBreaks(" \n"), "");
}

class HelperFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fnd::testing::reset();
        // The process id keeps test processes running side by side apart; a leftover folder with
        // the same id is cleared first.
        m_home = std::filesystem::temp_directory_path() / ("portico-helpers-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_home);
        fnd::Paths::setHome((m_home / "home").string());
    }
    void TearDown() override {
        fnd::testing::reset();
        // With an error code, a failed removal does not throw out of the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }
    // The home folder lies one level below this one, so a file that climbed out of it would still
    // land here, where the test can find it and the tear-down removes it.
    std::filesystem::path m_home;
};

TEST_F(HelperFilesTest, TextAndDictionaryFilesStayInDocuments) {
    writeString("||ads.example^\n", "/easylistchina+easylist.txt");
    EXPECT_EQ(readStringFromFile("/easylistchina+easylist.txt"), "||ads.example^\n");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::documents()) /
                                        "easylistchina+easylist.txt"));
    EXPECT_EQ(readStringFromFile("/absent.txt"), std::nullopt);
    // The file exists but its bytes are not UTF-8, so reading it as text gives nothing, as for an
    // absent file.
    ASSERT_TRUE(fnd::writeFileAtomically(fnd::Paths::documents() + "/binary.txt", "\xff\xfe"));
    EXPECT_EQ(readStringFromFile("binary.txt"), std::nullopt);

    const Value page = {{"all_data", Value::array({Value{{"title", "标题"}}})}, {"v", 2}};
    writeDic(page, "home.plist");
    EXPECT_EQ(readDicFromFile("home.plist"), page);
    writeDic(Value{{"x", nullptr}}, "home.plist"); // not a property list: nothing written
    EXPECT_EQ(readDicFromFile("home.plist"), page);
    EXPECT_TRUE(readDicFromFile("absent.plist").is_null());

    // Names from outside never leave the folder.
    writeString("x", "../../escaped.txt");
    writeDic(page, "../escaped.plist");
    writeString("x", "..");
    // Seen from Documents, "../.." is m_home and ".." is the home folder: the places the two files
    // would reach if the steps up were followed.
    EXPECT_FALSE(std::filesystem::exists(m_home / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_home / "home" / "escaped.plist"));
    // The steps up are dropped, not the write: the text is stored in Documents under its last name
    // part.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::documents()) / "escaped.txt"));
}

} // namespace
} // namespace portico
