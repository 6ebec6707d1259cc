/*
 * Checks how app identifiers and return schemes are read from the URL types in Info.plist.
 * schemeInInfo() finds the first scheme of a named type in a given dictionary, and the named
 * getters do the same for the main bundle and then tidy the text in their own ways. The fixture
 * writes a new Info.plist and makes its folder the main bundle before the getters are called.
 */
#include "core/ReadUrlScheme.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using Opt = std::optional<std::string>;

// Builds one URL type as Info.plist holds it: a name to search by and a list of schemes.
Value urlType(const std::string& name, Value schemes) {
    return Value{{"CFBundleURLName", name}, {"CFBundleURLSchemes", std::move(schemes)}};
}

class ReadUrlSchemeTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() / ("portico-schemes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        PorticoTest::TearDown();
    }
    // The file is written before setMain(), and setMain() is called again for each new set of
    // types so that the getters see the new content.
    void useTypes(Value types) {
        ASSERT_TRUE(fnd::plist::writeXmlFile(
            (m_dir / "Info.plist").string(),
            Value{{"CFBundleIdentifier", "com.example"}, {"CFBundleURLTypes", types}}));
        fnd::Bundle::setMain(m_dir.string());
    }
    std::filesystem::path m_dir;
};

// The first half has filled-in values, the second has template values that count as not set. For a
// caller, std::nullopt means there is no usable identifier.
TEST_F(ReadUrlSchemeTest, IdentifiersAndTemplates) {
    useTypes(Value::array({urlType("tencentId", {"tencent 1105 tencent"}), urlType("weiboId", {"wb12wb34"}),
                           urlType("wxId", {"wx 123"}), urlType("QZMUrlScheme", {"shop app"}),
                           urlType("BundleUrlScheme", {"shoppay"}), urlType("H5WXPayScheme", {" pay me "})}));
    // Both "tencent" words and the spaces are removed, which leaves "1105".
    EXPECT_EQ(ReadUrlScheme::getQQID(), Opt("1105"));
    EXPECT_EQ(ReadUrlScheme::getWBID(), Opt("1234")); // the key's own "wb" goes too
    // The spaces go but the "wx" stays, unlike the "wb" above, which is removed wherever it
    // stands.
    EXPECT_EQ(ReadUrlScheme::getWXID(), Opt("wx123"));
    EXPECT_EQ(ReadUrlScheme::getQZMUrlScheme(), Opt("shop app")); // as written
    EXPECT_EQ(ReadUrlScheme::getBundleUrlScheme(), Opt("shoppay"));
    EXPECT_EQ(ReadUrlScheme::getmyUrlScheme(), Opt("payme"));

    // "wb0" becomes "0" once its "wb" is gone, and "0" counts as not set, as does a bare "WX".
    useTypes(Value::array({urlType("tencentId", {"0"}), urlType("weiboId", {"wb0"}), urlType("wxId", {"WX"}),
                           urlType("H5WXPayScheme", {"QZMWEBWXPayScheme"})}));
    EXPECT_EQ(ReadUrlScheme::getQQID(), std::nullopt);
    EXPECT_EQ(ReadUrlScheme::getWBID(), std::nullopt);
    EXPECT_EQ(ReadUrlScheme::getWXID(), std::nullopt);
    // Here the template text gives an empty string and not std::nullopt, so callers must check for
    // both.
    EXPECT_EQ(ReadUrlScheme::getmyUrlScheme(), Opt(""));
    EXPECT_EQ(ReadUrlScheme::getQZMUrlScheme(), std::nullopt); // missing type
}

TEST_F(ReadUrlSchemeTest, FirstTypeWithSchemesWins) {
    // The first type has the right name but no schemes, so the search goes on to the second and
    // takes "first"; the third is not reached.
    const Value info = {{"CFBundleURLTypes", Value::array({urlType("QZMUrlScheme", Value::array()),
                                                           urlType("QZMUrlScheme", {"first", "second"}),
                                                           urlType("QZMUrlScheme", {"third"})})}};
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(info, "QZMUrlScheme"), Opt("first"));
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(info, "wxId"), std::nullopt);
    // Malformed entries give nothing rather than failing.
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(Value{{"CFBundleURLTypes", "x"}}, "wxId"), std::nullopt);
    // The number 1 is not a dictionary and the scheme 5 is not text; both are skipped without a
    // conversion.
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(
                  Value{{"CFBundleURLTypes", Value::array({1, urlType("wxId", {5})})}}, "wxId"),
              std::nullopt);
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(Value(), "wxId"), std::nullopt);
}

// Reads the demo app's own Info.plist from the source tree, so a change to its scheme or
// identifier has to be made here too.
TEST(DemoBundleTest, InfoPlistUrlTypes) {
    const std::string info = std::string(PORTICO_SOURCE_DIR) + "/examples/demo/Info.plist";
    auto parsed = fnd::plist::parseFile(info);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ReadUrlScheme::schemeInInfo(*parsed, "QZMUrlScheme"), Opt("porticodemo"));
    EXPECT_EQ((*parsed)["CFBundleIdentifier"], "com.portico.demo");
}

} // namespace
} // namespace portico
