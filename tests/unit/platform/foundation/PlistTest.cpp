/*
 * Checks the property list reader and writer in both the XML and the binary form. Values are
 * written, in some tests damaged at a chosen byte, and parsed again; the result has to match what
 * was written or be refused with an error. Texts that hold a NUL or are not UTF-8 are refused in
 * either form. Two inputs come from fixture files, so the build has to define PORTICO_SOURCE_DIR.
 */
#include "platform/foundation/Plist.h"

#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace portico::fnd {
namespace {

// Gathers the kinds of value both forms must carry, with empty and nested containers. The big
// number is 2^53 + 1, which a double cannot hold: passing through one would turn its last digit
// from 3 into 2.
Value sample() {
    return Value{
        {"name", "门户 Portico ✓"},
        {"count", 42},
        {"negative", -7},
        {"big", 9007199254740993LL},
        {"ratio", 0.1},
        {"on", true},
        {"off", false},
        {"escaped", "<a href=\"x\">&amp;</a>"},
        {"empty", ""},
        {"list", Value::array({1, "two", Value::array({3.5}), Value::object({{"k", "v"}})})},
        {"nested", {{"inner", {{"deep", Value::array()}}}, {"blank", Value::object()}}},
    };
}

TEST(PlistTest, RoundTripsThroughXmlAndBinary) {
    Value value = sample();
    for (const std::string& bytes : {plist::toXml(value), plist::toBinary(value)}) {
        auto parsed = plist::parse(bytes);
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        EXPECT_EQ(*parsed, value);
        // Equality alone would miss a change of kind, since 42 and 42.0 compare equal, so the kind
        // is checked separately.
        EXPECT_TRUE((*parsed)["count"].is_number_integer());
        EXPECT_TRUE((*parsed)["ratio"].is_number_float());
    }
    // Makes sure that the loop above really read the binary form and not XML twice.
    EXPECT_EQ(plist::toBinary(value).substr(0, 8), "bplist00");
}

TEST(PlistTest, ReadsDatesDataAndAByteOrderMark) {
    std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict>"
                      "<key>when</key><date>2020-01-02T03:04:05Z</date>"
                      "<key>blob</key><data>Zm9v</data>"
                      "<key>uid</key><integer>18446744073709551615</integer>"
                      "<key>keys</key><array><string>a</string><true/></array>"
                      "</dict></plist>";
    auto parsed = plist::parse(xml);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    // Dates and data have no kind of their own in a Value: a date stays as its text, and data
    // stays as Base64, so Zm9v is not turned into "foo".
    EXPECT_EQ((*parsed)["when"], "2020-01-02T03:04:05Z");
    EXPECT_EQ((*parsed)["blob"], "Zm9v");
    // 18446744073709551615 is 2^64 - 1; taken as a signed 64-bit integer, the same bits mean -1.
    EXPECT_EQ((*parsed)["uid"], -1);
    EXPECT_EQ((*parsed)["keys"], Value::array({"a", true}));
}

TEST(PlistTest, RejectsWhatIsNotAPropertyList) {
    // A right beginning is not enough: the binary header alone and a lone byte order mark are
    // refused too.
    for (const std::string bytes : {"", "garbage<", "bplist00", "{\"json\":1}", "\xEF\xBB\xBF"})
        EXPECT_FALSE(plist::parse(bytes).ok()) << bytes;
}

TEST(PlistTest, RefusesTextsHoldingNulInsteadOfAborting) {
    std::string xml = plist::toXml(Value{{"k", "aXb"}});
    // The NUL is put in after writing: find gives the position of the "a", so one further is the
    // X.
    xml[xml.find("aXb") + 1] = '\0';
    EXPECT_FALSE(plist::parse(xml).ok());

    // Binary lists: an ASCII text and a UTF-16 text each holding a NUL.
    for (const Value& value : {Value{{"k", "aXb"}}, Value{{"k", "中X文"}}}) {
        std::string bin = plist::toBinary(value);
        // The length in UTF-8 tells the two texts apart: "aXb" has 3 bytes, "中X文" has 3 + 1 + 3 =
        // 7.
        bool utf16 = value["k"].get<std::string>().size() > 3;
        // Text beyond ASCII is stored as big-endian UTF-16, where X is the bytes 00 58. The search
        // finds that pair, and clearing its second byte makes a NUL character; in the ASCII text
        // the position is already that of the X.
        std::size_t at = utf16 ? bin.find(std::string("\0X", 2)) : bin.find("aXb") + 1;
        ASSERT_NE(at, std::string::npos);
        bin[utf16 ? at + 1 : at] = '\0';
        EXPECT_FALSE(plist::parse(bin).ok());
    }

    // Found by fuzzing: an object offset pointing into the header, at a text holding a NUL.
    auto found = readFile(std::string(PORTICO_SOURCE_DIR) +
                          "/tests/fixtures/fuzz/plist-text-with-nul-at-header-offset.bplist");
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(plist::parse(*found).ok());
}

// Found by fuzzing: such a list used to load, and the first JSON text made of it threw.
TEST(PlistTest, RefusesTextsAndKeysThatAreNotUtf8) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    std::string binary = plist::toBinary(Value{{"k", "abc"}});
    // The byte 0xFF cannot occur in UTF-8, so this damages the text while its length stays right.
    binary[binary.find("abc") + 1] = '\xFF';
    // The XML cases are a continuation byte with no lead byte, inside a key; a lead byte C3
    // followed by an ordinary "("; and ED A0 80, an encoded surrogate, which UTF-8 forbids.
    for (const std::string& bytes :
         {head + "<key>CFBundleIdent\x8Fifier</key><string>a</string></dict></plist>",
          head + "<key>k</key><string>caf\xC3\x28</string></dict></plist>",
          head + "<key>k</key><array><string>\xED\xA0\x80</string></array></dict></plist>", binary}) {
        auto parsed = plist::parse(bytes);
        // If a list is accepted by mistake, the message prints it with bad bytes replaced, because
        // a plain dump would throw on them.
        EXPECT_FALSE(parsed.ok()) << (parsed.ok()
                                          ? parsed->dump(-1, ' ', false, Value::error_handler_t::replace)
                                          : "");
    }
    // The same opening with valid Chinese text is accepted, so the refusals above are due to the
    // bytes and not to the frame around them.
    EXPECT_TRUE(plist::parse(head + "<key>名</key><string>中文</string></dict></plist>").ok());
}

// Both forms carry reals that are not finite ("nan", "+infinity", "-infinity" in XML); they read
// back as the same reals, never as text, zero or a refusal. Found by fuzzing: a binary list whose
// root is a NaN real.
TEST(PlistTest, RealsThatAreNotFiniteRoundTrip) {
    auto found = readFile(std::string(PORTICO_SOURCE_DIR) + "/tests/fixtures/fuzz/plist-real-nan.bplist");
    ASSERT_TRUE(found.ok());
    auto nan = plist::parse(*found);
    ASSERT_TRUE(nan.ok()) << nan.error().message;
    ASSERT_TRUE(nan->is_number_float());
    EXPECT_TRUE(std::isnan(nan->get<double>()));

    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double real : {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf}) {
        // The real stands both under a key and in a list; the 1 behind it shows that reading goes
        // on correctly after such a value.
        Value value{{"r", real}, {"list", Value::array({real, 1})}};
        for (const std::string& bytes : {plist::toXml(value), plist::toBinary(value)}) {
            auto parsed = plist::parse(bytes);
            ASSERT_TRUE(parsed.ok()) << parsed.error().message;
            for (const Value& read : {(*parsed)["r"], (*parsed)["list"][0]}) {
                ASSERT_TRUE(read.is_number_float()) << bytes;
                double back = read.get<double>();
                // NaN is not equal to itself, so == would reject a correct result; only the
                // infinities, sign included, are compared that way.
                EXPECT_TRUE(std::isnan(real) ? std::isnan(back) : back == real) << bytes;
            }
            EXPECT_EQ((*parsed)["list"][1], 1);
        }
    }
}

TEST(PlistTest, NullIsWrittenAsAnEmptyString) {
    auto parsed = plist::parse(plist::toXml(Value{{"a", nullptr}}));
    ASSERT_TRUE(parsed.ok());
    // Property lists have no null, so the key survives but its value does not: after a round trip,
    // null and an empty text cannot be told apart.
    EXPECT_EQ(*parsed, (Value{{"a", ""}}));
}

} // namespace
} // namespace portico::fnd
