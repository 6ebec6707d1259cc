/*
 * Pins down how the helpers that read dictionaries, code strings and store files behave on awkward
 * input. The dictionary and string checks are plain calls on literals, while the file checks run
 * in a fixture that points the home folder at a temporary one and removes it afterwards. A failed
 * read shows in the result, as an empty string, a null Value or nullopt depending on the helper.
 */
#include "core/helpers/DictionaryHelpers.h"
#include "core/helpers/StringHelpers.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using fnd::Value;

TEST(DictionaryHelpersTest, NullSafeReading) {
    const Value d = {{"text", "abc"},
                     {"empty", ""},
                     {"num", 5},
                     {"null", nullptr},
                     {"flag", true},
                     {"dict", {{"a", 1}}},
                     {"list", Value::array({1})}};
    // A number is not turned into text: "num" holds 5 yet reads as "", just like a missing key or
    // a null.
    for (const char* key : {"missing", "null", "num", "empty"})
        EXPECT_EQ(stringForKey_qzm(d, key), "") << key;
    EXPECT_EQ(stringForKey_qzm(d, "text"), "abc");
    EXPECT_EQ(stringForKey_qzm(Value("not a dict"), "text"), "");

    // A dictionary asked for as an array comes back wrapped, so {"a": 1} becomes [{"a": 1}]; the
    // mismatches further down give null instead.
    EXPECT_EQ(objectForKey_qzm(d, "dict", ValueClass::Array), Value::array({Value{{"a", 1}}}));
    EXPECT_EQ(objectForKey_qzm(d, "list", ValueClass::Array), Value::array({1}));
    EXPECT_EQ(objectForKey_qzm(d, "num", ValueClass::Number), 5);
    EXPECT_EQ(objectForKey_qzm(d, "flag", ValueClass::Number), true);
    EXPECT_TRUE(objectForKey_qzm(d, "num", ValueClass::String).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "text", ValueClass::Dictionary).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "null", ValueClass::Array).is_null());
    EXPECT_TRUE(objectForKey_qzm(d, "missing", ValueClass::String).is_null());

    const Value nested = {{"a", nullptr}, {"b", {{"c", nullptr}}}, {"l", Value::array({nullptr})}, {"n", 1}};
    // Null turns into "" at the top level only: "a" changes, while the nulls inside "b" and "l"
    // stay.
    EXPECT_EQ(deleteNull(nested),
              (Value{{"a", ""}, {"b", {{"c", nullptr}}}, {"l", Value::array({nullptr})}, {"n", 1}}));
    EXPECT_EQ(deleteNull(Value()), Value::object());
}

TEST(StringHelpersTest, CodingAndDigest) {
    // The separators & = ? / are kept, but # and % are escaped, and 中 becomes its three UTF-8
    // bytes E4 B8 AD.
    EXPECT_EQ(URLEncodedString("a b&c=d?e/f#g%中"), "a%20b&c=d?e/f%23g%25%E4%B8%AD");
    EXPECT_EQ(URLDecodedString("a%20b%E4%B8%AD"), "a b中");
    EXPECT_EQ(URLDecodedString("plain+text"), "plain+text");
    // The length 3 is passed because a plain literal would end at the zero byte.
    EXPECT_EQ(URLDecodedString("a%00b"), std::string("a\0b", 3));
    // Cut-off or non-hex escapes fail the whole string, and so does %FF, which decodes to a byte
    // that is not valid UTF-8.
    for (const char* bad : {"%", "%2", "%zz", "abc%4", "%FF"})
        EXPECT_EQ(URLDecodedString(bad), std::nullopt) << bad;
    EXPECT_EQ(md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5String("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_EQ(trimBlanksAndLineBreaks(" \t\r\n\v\fa b\n "), "a b");
    EXPECT_EQ(trimBlanksAndLineBreaks(" \n"), "");
}

class HelperFilesTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_home = std::filesystem::temp_directory_path() / ("portico-helpers-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_home);
        // Home sits one level below m_home, so a name that climbed out of it would still land
        // where the test can see it and TearDown removes it.
        fnd::Paths::setHome((m_home / "home").string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
        PorticoTest::TearDown();
    }
    std::filesystem::path m_home;
};

TEST_F(HelperFilesTest, TextAndDictionaryFilesStayInDocuments) {
    writeString("||ads.example^\n", "/easylistchina+easylist.txt");
    EXPECT_EQ(readStringFromFile("/easylistchina+easylist.txt"), "||ads.example^\n");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::documents()) /
                                        "easylistchina+easylist.txt"));
    EXPECT_EQ(readStringFromFile("/absent.txt"), std::nullopt);
    // Written without writeString, because these two bytes are not UTF-8 text and the read has to
    // reject them.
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
    // Only the last part of a name counts: "../../escaped.txt" ends up as "escaped.txt" in the
    // documents folder.
    EXPECT_FALSE(std::filesystem::exists(m_home / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_home / "home" / "escaped.plist"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fnd::Paths::documents()) / "escaped.txt"));
}

} // namespace
} // namespace portico
