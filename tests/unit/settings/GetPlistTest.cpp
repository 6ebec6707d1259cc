/*
 * Checks the way from an enciphered "Setting.txt" to the values that GetPlist hands out. The tests
 * put a key and a resource into the bundle folder and ask for a value; the first lookup finds the
 * key, deciphers the Base64 text, parses the plist and keeps the store. Tests that change the
 * resource after a successful load must call resetSettings() to see the change. Further tests use
 * SettingsCipher directly, exchange data with the openssl command line and load a kept fixture and
 * the demo bundle.
 */
#include "GetPlistFixture.h"

#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <thread>

namespace portico::settingstest {
namespace {

using fnd::Value;

// The resource always asks for the bottom menu with "1". It stays on only if "Tabbar" has at least
// one entry; a missing list and an empty one both turn it off.
TEST_F(SettingsBundleTest, TabbarRuleDecidesTheBottomMenu) {
    struct Case {
        const char* name;
        Value tabbar; // null: no "Tabbar" key
        bool expectBottomMenu;
    };
    const Case cases[] = {
        {"empty list", Value::array(), false},
        {"missing", Value(), false},
        {"one tab", Value::array({Value{{"title", "首页"}}}), true},
    };
    writeKeyFile(kTestKey);
    for (const auto& c : cases) {
        Value settings = {{"is_bottom_menu", "1"}, {"MainUrl", "http://127.0.0.1/"}};
        if (!c.tabbar.is_null()) settings["Tabbar"] = c.tabbar;
        writeSettings(settings);
        // Without this, the second case would still be answered from the store loaded for the
        // first.
        portico::testing::resetSettings();
        EXPECT_EQ(fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu")), c.expectBottomMenu) << c.name;
        EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), "http://127.0.0.1/") << c.name;
    }
    // The rule writes the boolean NO, whatever the resource said.
    writeSettings(Value{{"is_bottom_menu", "1"}, {"Tabbar", Value::array()}});
    portico::testing::resetSettings();
    EXPECT_EQ(GetPlist::getObjectFormKey("is_bottom_menu"), Value(false));
}

// A switch may be stored as a number or a text. A missing key reads as null, and boolValue turns
// that into off.
TEST_F(SettingsBundleTest, SwitchesReadTheSameAsNumbersAndTexts) {
    writeKeyFile(kTestKey);
    writeSettings(Value{{"num", 1}, {"text", "1"}, {"zero", "0"}, {"empty", ""}, {"yes", "YES"}});
    for (const char* on : {"num", "text", "yes"})
        EXPECT_TRUE(fnd::boolValue(GetPlist::getObjectFormKey(on))) << on;
    for (const char* off : {"zero", "empty", "missing"})
        EXPECT_FALSE(fnd::boolValue(GetPlist::getObjectFormKey(off))) << off;
    EXPECT_TRUE(GetPlist::getObjectFormKey("missing").is_null());
    // A value of another type comes back unchanged.
    EXPECT_EQ(GetPlist::getObjectFormKey("num"), Value(1));
}

TEST_F(SettingsBundleTest, LineBrokenBase64DecodesAsOneLine) {
    writeKeyFile(kTestKey);
    // The 300 characters make the cipher text longer than one line: 300 bytes alone pad to 304 and
    // give 408 Base64 characters, already seven lines of 64.
    auto cipher = SettingsCipher::crypt(fnd::plist::toXml(Value{{"MainUrl", std::string(300, 'x')}}),
                                        SettingsCipher::kEncrypt, kTestKey);
    ASSERT_TRUE(cipher);
    std::string broken;
    for (std::size_t i = 0; i < cipher->size(); i += 64)
        broken += cipher->substr(i, 64) + "\r\n";
    writeResource(broken);
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), std::string(300, 'x'));
}

// The steps run on one store without a reset: every failure must leave nothing behind, or the good
// resource written later would not be loaded.
TEST_F(SettingsBundleTest, FailedLoadAnswersNothingAndIsRetried) {
    writeKeyFile(kTestKey);
    // Missing resource.
    EXPECT_TRUE(GetPlist::getObjectFormKey("MainUrl").is_null());
    EXPECT_TRUE(GetPlist::getDicWithPlist().is_null());
    // Enciphered with another key: the padding check fails, nothing is cached.
    writeSettings(Value{{"MainUrl", "http://a/"}}, kOtherKey);
    EXPECT_TRUE(GetPlist::getObjectFormKey("MainUrl").is_null());
    EXPECT_TRUE(GetPlist::getDicWithPlist().is_null());
    // Not Base64, and a plaintext that is not a dictionary.
    writeResource("not base64 !!");
    EXPECT_TRUE(GetPlist::getObjectFormKey("MainUrl").is_null());
    auto list =
        SettingsCipher::crypt(fnd::plist::toXml(Value::array({1, 2})), SettingsCipher::kEncrypt, kTestKey);
    writeResource(*list);
    EXPECT_TRUE(GetPlist::getObjectFormKey("MainUrl").is_null());
    // Once the resource is fixed the next lookup loads it; later changes are not seen in this run.
    writeSettings(Value{{"MainUrl", "http://a/"}});
    // The four kinds of failure before this were not remembered, so this lookup reads the resource
    // again.
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), "http://a/");
    writeSettings(Value{{"MainUrl", "http://b/"}});
    // Here the load had succeeded, so the kept store answers and the new text on disk is not read.
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), "http://a/");
}

// The name lists the sources by rank: a key file set by hand, then the environment, then
// "settings.key" in the bundle. Right and wrong keys are placed so that only the expected source
// can give "v".
TEST_F(SettingsBundleTest, KeyComesFromKeyFileThenEnvironmentThenBundle) {
    writeSettings(Value{{"k", "v"}});
    // No key anywhere: no store.
    EXPECT_TRUE(GetPlist::getObjectFormKey("k").is_null());
    // A wrong key in the bundle, the right one in the environment: the environment wins.
    writeKeyFile(kOtherKey);
    setenv(SettingsCipher::kKeyEnv, kTestKey.key.c_str(), 1);
    setenv(SettingsCipher::kIvEnv, kTestKey.iv.c_str(), 1);
    EXPECT_EQ(GetPlist::getObjectFormKey("k"), "v");
    // A key file named on the command line wins over both.
    portico::testing::resetSettings();
    GetPlist::setKeyFile(path("settings.key")); // holds the wrong key
    // The environment still holds the right key, yet it is not tried: a key file that is set but
    // wrong fails the load and does not fall back.
    EXPECT_TRUE(GetPlist::getObjectFormKey("k").is_null());
    writeKeyFile(kTestKey, "right.key");
    // No reset is needed here, since the failed load kept nothing.
    GetPlist::setKeyFile(path("right.key"));
    EXPECT_EQ(GetPlist::getObjectFormKey("k"), "v");
}

TEST_F(SettingsBundleTest, ConcurrentFirstLookupsLoadOnce) {
    writeKeyFile(kTestKey);
    writeSettings(Value{{"MainUrl", "http://a/"}});
    std::vector<std::thread> threads;
    // Atomic because eight threads add to it.
    std::atomic<int> good{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n)
                if (GetPlist::getObjectFormKey("MainUrl") == "http://a/") ++good;
        });
    // All threads must be joined before the count is read and before the variables they use by
    // reference go away.
    for (auto& t : threads)
        t.join();
    // 8 threads times 50 lookups. A thread answered before the store was ready would leave the
    // count below 400.
    EXPECT_EQ(good.load(), 400);
}

class GetPlistHook : public portico::testing::PorticoTest {};

// The rule also applies to settings installed directly, without cipher or bundle: no "Tabbar" is
// given, so the "1" is overruled while other values pass unchanged.
TEST_F(GetPlistHook, InstalledSettingsFollowTheTabbarRule) {
    portico::testing::installSettings(Value{{"is_bottom_menu", "1"}, {"NavBarBgColor", "FF0000"}});
    EXPECT_FALSE(fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu")));
    EXPECT_EQ(GetPlist::getObjectFormKey("NavBarBgColor"), "FF0000");
}

// The cipher is given its key with each call, so this test needs neither a bundle folder nor key
// files.
TEST(SettingsCipherTest, EncryptRoundTripsAndRejectsBadInput) {
    const std::string text = "<plist>设置</plist>";
    auto cipher = SettingsCipher::crypt(text, SettingsCipher::kEncrypt, kTestKey);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->find('\n'), std::string::npos);
    // Base64 writes groups of four characters and pads the last one, so any other length would
    // mean a cut text.
    EXPECT_EQ(cipher->size() % 4, 0u);
    EXPECT_EQ(SettingsCipher::crypt(*cipher, SettingsCipher::kDecrypt, kTestKey), text);
    // A wrong key yields noise that could by chance end in valid padding. Text, keys and IV are
    // fixed, so the outcome is the same in every run.
    EXPECT_FALSE(SettingsCipher::crypt(*cipher, SettingsCipher::kDecrypt, kOtherKey));
    // 2 is neither of the two directions and must give nothing.
    EXPECT_FALSE(SettingsCipher::crypt(*cipher, 2, kTestKey));
    EXPECT_FALSE(
        SettingsCipher::crypt(text, SettingsCipher::kEncrypt, SettingsKey{"short", "fedcba9876543210"}));
    // A plaintext that is not UTF-8 gives nothing.
    auto binary = SettingsCipher::crypt(std::string("\xff\xfe\x80", 3), SettingsCipher::kEncrypt, kTestKey);
    ASSERT_TRUE(binary);
    EXPECT_FALSE(SettingsCipher::crypt(*binary, SettingsCipher::kDecrypt, kTestKey));
}

TEST_F(SettingsBundleTest, EncryptUsesTheGivenKeyAndTheConfiguredIV) {
    writeKeyFile(kTestKey);
    // The first 16 bytes of the key text are the key.
    auto cipher = GetPlist::encrypt("hello", 0, kTestKey.key + "ignored");
    ASSERT_TRUE(cipher);
    // This call takes both key and IV from the key file. It works because the key text given above
    // starts with the same 16 bytes.
    EXPECT_EQ(GetPlist::decryptWithText(*cipher), "hello");
    EXPECT_EQ(GetPlist::encrypt(*cipher, 1, kTestKey.key), "hello");
    // Nine bytes cannot fill a 16-byte key; the text is refused, not padded.
    EXPECT_FALSE(GetPlist::encrypt("hello", 0, "too short"));
}

TEST_F(SettingsBundleTest, KeyFileToleratesLineEndsButNotWrongLengths) {
    // A "\r" left on the line would make the key 17 bytes long and the file invalid.
    ASSERT_TRUE(fnd::writeFileAtomically(path("crlf.key"), kTestKey.key + "\r\n" + kTestKey.iv + "\r\n"));
    auto key = SettingsCipher::keyFromFile(path("crlf.key"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, kTestKey.key);
    EXPECT_EQ(key->iv, kTestKey.iv);
    ASSERT_TRUE(fnd::writeFileAtomically(path("short.key"), "0123\n" + kTestKey.iv + "\n"));
    EXPECT_FALSE(SettingsCipher::keyFromFile(path("short.key")));
    // The key alone is not enough: without a second line there is no IV.
    ASSERT_TRUE(fnd::writeFileAtomically(path("one.key"), kTestKey.key + "\n"));
    EXPECT_FALSE(SettingsCipher::keyFromFile(path("one.key")));
    EXPECT_FALSE(SettingsCipher::keyFromFile(path("absent.key")));
}

// A resource made by the openssl command line (which breaks its Base64 at 64 characters) loads,
// and what we encipher deciphers with openssl.
TEST_F(SettingsBundleTest, InteroperatesWithOpensslCommandLine) {
    if (runProgram({"openssl", "version"}) != 0) GTEST_SKIP() << "openssl command line not installed";
    const Value settings = {{"MainUrl", "http://127.0.0.1:8787/index.html"},
                            {"title", "中文标题"},
                            {"Tabbar", Value::array({Value{{"t", 1}}})},
                            {"is_bottom_menu", "1"}};
    ASSERT_TRUE(fnd::writeFileAtomically(path("plain.plist"), fnd::plist::toXml(settings)));
    // openssl takes the key and IV as hex digits, hence hex(). Without "-A" it breaks the Base64
    // into lines, the form this test wants to load.
    ASSERT_EQ(runProgram({"openssl", "enc", "-aes-128-cbc", "-base64", "-K", hex(kTestKey.key), "-iv",
                          hex(kTestKey.iv), "-in", path("plain.plist"), "-out", path("Setting.txt")}),
              0);
    auto made = fnd::readFile(path("Setting.txt"));
    ASSERT_TRUE(made);
    // A single line would have its only line break as the last character. A first break elsewhere
    // proves that there are several lines.
    ASSERT_NE(made->find('\n'), made->size() - 1) << "expected openssl to break lines";
    writeKeyFile(kTestKey);
    EXPECT_EQ(GetPlist::getObjectFormKey("title"), "中文标题");
    EXPECT_TRUE(fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu")));

    auto ours = SettingsCipher::crypt(fnd::plist::toXml(settings), SettingsCipher::kEncrypt, kTestKey);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(fnd::writeFileAtomically(path("ours.txt"), *ours));
    // "-A" makes openssl read the Base64 as one line, which is how crypt writes it.
    ASSERT_EQ(runProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-base64", "-A", "-K", hex(kTestKey.key),
                          "-iv", hex(kTestKey.iv), "-in", path("ours.txt"), "-out", path("back.plist")}),
              0);
    EXPECT_EQ(fnd::readFile(path("back.plist")).value(), fnd::plist::toXml(settings));
}

} // namespace
} // namespace portico::settingstest

namespace portico::settingstest {
namespace {

// A resource made once by the openssl command line and kept: existing customers' files must keep
// loading.
TEST_F(SettingsBundleTest, LoadsTheKeptOpensslFixture) {
    const std::string fixtures = std::string(PORTICO_SOURCE_DIR) + "/tests/fixtures/settings/";
    // Only the resource is copied into the temporary bundle. The key stays in the fixture folder
    // and is named through setKeyFile.
    ASSERT_TRUE(
        fnd::writeFileAtomically(path("Setting.txt"), fnd::readFile(fixtures + "Setting.txt").value()));
    GetPlist::setKeyFile(fixtures + "fixture.key");
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), "http://127.0.0.1:8787/index.html");
    EXPECT_TRUE(fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu"))); // has tabs
    EXPECT_DOUBLE_EQ(fnd::floatValue(GetPlist::getObjectFormKey("NavBarAlpha")), 0.9);
    EXPECT_EQ(fnd::intValue(GetPlist::getObjectFormKey("isFloatMenu")), 1);
    EXPECT_EQ(GetPlist::getObjectFormKey("Tabbar")[0]["title"], "首页");
}

} // namespace
} // namespace portico::settingstest

namespace portico::settingstest {
namespace {

// The demo bundle assembled by the build carries its own key and loads as the demo customer.
class DemoBundleSettings : public portico::testing::PorticoTest {};

// Depends on the build having assembled the bundle, and is skipped otherwise.
TEST_F(DemoBundleSettings, LoadsWithItsOwnKey) {
    const std::string bundle = std::string(PORTICO_BINARY_DIR) + "/bundles/demo";
    if (!fnd::fileExists(bundle + "/Setting.txt")) GTEST_SKIP() << "demo bundle not assembled";
    // This fixture does not clear the variables itself, and a key set there would be used instead
    // of the bundle's own.
    unsetenv(SettingsCipher::kKeyEnv);
    unsetenv(SettingsCipher::kIvEnv);
    fnd::Bundle::setMain(bundle);
    EXPECT_EQ(GetPlist::getObjectFormKey("MainUrl"), "http://127.0.0.1:8787/index.html");
    EXPECT_TRUE(fnd::boolValue(GetPlist::getObjectFormKey("is_left_menu")));
    EXPECT_TRUE(fnd::boolValue(GetPlist::getObjectFormKey("is_bottom_menu")));
}

} // namespace
} // namespace portico::settingstest
