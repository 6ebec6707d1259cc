/*
 * Checks the device model table, the carrier number and address choice, and the identity data kept
 * in the keychain, user defaults and Info.plist. The first two tests work on DeviceInfo directly,
 * and the model test puts back the row it changes in the shared instance. The IdentityTest cases
 * run against a temporary home, a small bundle and an in-memory keychain, all set up afresh for
 * each case. There the bundle identifier leads to the keychain item, the item holds the device
 * identifier, and the first-launch flag lives in user defaults, so the two can be lost separately.
 */
#include "core/DeviceInfo.h"
#include "core/KeyChainStore.h"
#include "core/UUID.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MemoryKeychain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

namespace portico {
namespace {

// Goes from machine text to a table row, then stores that row in the shared DeviceInfo and reads
// the getters, which answer for the stored row. A row shifted in the table would show up as a
// wrong name or capacity here.
TEST(DeviceInfoTest, ModelTableRows) {
    struct Case {
        const char* machine;
        std::uint64_t row;
        const char* name;      // nullptr: nothing
        const char* processor; // nullptr: nothing
        std::int64_t capacity;
        double voltage;
    };
    // Two machines may share a row: "iPad2,3" and "iPad2,4" both give 40. Text that matches
    // nothing, the empty string included, ends at row 79, whose name is the text "Unknown" and not
    // an absent value.
    const Case cases[] = {
        {"iPhone1,1", 0, "iPhone 1G", "ARM 1176JZ", 1400, 3.7},
        {"iPhone10,3", 23, "国行/日版 iPhone X", "Apple A11", 2716, 3.81},
        {"iPad2,3", 40, "iPad 2 (GSM)", "ARM Cortex-A9", 6930, 3.8},
        {"iPad2,4", 40, "iPad 2 (GSM)", "ARM Cortex-A9", 6930, 3.8},
        {"iPad4,8", 65, "iPad Mini 3 (Cellular)", "Apple A7", 6471, 3.75},
        {"iPad4,9", 65, "iPad Mini 3 (Cellular)", "Apple A7", 6471, 3.75},
        {"AppleTV3,1", 75, "appleTV3", nullptr, 0, 0},
        {"AppleTV3,2", 75, "appleTV3", nullptr, 0, 0},
        {"iPad1,2", 37, "iPad 3G", nullptr, 0, 0},
        {"iPad6,11", 68, "iPad 5(WiFi)", nullptr, 8820, 3.73},
        {"i386", 77, "i386Simulator", nullptr, 0, 0},
        {"x86_64", 78, "x86_64Simulator", nullptr, 0, 0},
        {"iPhone99,9", 79, "Unknown", "Unknown", 0, 0},
        {"", 79, "Unknown", "Unknown", 0, 0},
    };
    DeviceInfo& info = DeviceInfo::shareManager();
    // The instance is shared by the whole process, so its row is kept here and restored at the
    // end; otherwise later tests would see the last case's device.
    const std::uint64_t saved = info.iDevice();
    for (const auto& c : cases) {
        const std::uint64_t row = DeviceInfo::transformMachineToIdevice(c.machine);
        EXPECT_EQ(row, c.row) << c.machine;
        info.setIDevice(row);
        // A null name in the table must come out as std::nullopt. The null check comes first
        // because building a std::string from a null pointer is undefined.
        EXPECT_EQ(info.getDeviceName(), c.name ? std::optional<std::string>(c.name) : std::nullopt)
            << c.machine;
        EXPECT_EQ(info.getCPUProcessor(),
                  c.processor ? std::optional<std::string>(c.processor) : std::nullopt)
            << c.machine;
        EXPECT_EQ(info.getBatteryCapacity(), c.capacity) << c.machine;
        EXPECT_DOUBLE_EQ(info.getBatterVolocity(), c.voltage) << c.machine;
    }
    // The rows that no identifier reaches are still in the table.
    EXPECT_STREQ(DeviceInfo::model(44).name, "iPad 3 (GSM+CDMA)");
    // Row 57 exists but has no name, so callers of model() must check the pointer before using it
    // as text.
    EXPECT_EQ(DeviceInfo::model(57).name, nullptr);
    info.setIDevice(saved);
}

// The carrier number comes from words found inside the name, not from equality: "联通移动" holds both
// and gives "1" because 移动 is tested before 联通. A missing or unmatched name gives "0".
TEST(DeviceInfoTest, OperatorNumberAndIPChoice) {
    EXPECT_EQ(DeviceInfo::operatorNumForName(std::nullopt), "0");
    EXPECT_EQ(DeviceInfo::operatorNumForName("中国移动"), "1");
    EXPECT_EQ(DeviceInfo::operatorNumForName("中国联通"), "2");
    EXPECT_EQ(DeviceInfo::operatorNumForName("中国电信"), "3");
    EXPECT_EQ(DeviceInfo::operatorNumForName("联通移动"), "1"); // tested in order
    EXPECT_EQ(DeviceInfo::operatorNumForName("Vodafone"), "0");
    // No modem here: no carrier, and no MAC address is ever given out.
    EXPECT_EQ(DeviceInfo::shareManager().getOperator(), std::nullopt);
    EXPECT_EQ(DeviceInfo::shareManager().getOperatorNum(), "0");
    EXPECT_EQ(DeviceInfo::shareManager().getMacAddress(), std::nullopt);

    using A = DeviceInfo::InterfaceAddress;
    EXPECT_EQ(DeviceInfo::chooseIPAddress({}), "");
    // Entries whose flag is false are passed over even when they carry an address, so this list
    // gives the empty string, just as an empty list does.
    EXPECT_EQ(DeviceInfo::chooseIPAddress({A{"lo", false, "127.0.0.1"}, A{"eth0", false, "10.0.0.2"}}), "");
    // The loopback entry comes first and is active, yet the answer is eth0's address.
    EXPECT_EQ(DeviceInfo::chooseIPAddress({A{"lo", true, "127.0.0.1"}, A{"eth0", true, "10.0.0.2"}}),
              "10.0.0.2");
    // An alias of the interface just seen does not count again.
    EXPECT_EQ(DeviceInfo::chooseIPAddress({A{"eth0", true, "10.0.0.2"}, A{"eth0:1", true, "10.0.0.3"}}),
              "10.0.0.2");
    EXPECT_EQ(DeviceInfo::chooseIPAddress({A{"eth0", true, "10.0.0.2"}, A{"wlan0", false, "10.0.0.9"}}),
              "10.0.0.2");
}

// Gives each case its own bundle, home folder and keychain, so that identifiers and flags start
// from nothing.
class IdentityTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_home = std::filesystem::temp_directory_path() / ("portico-identity-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home / "bundle");
        ASSERT_TRUE(fnd::writeFileAtomically(
            (m_home / "bundle" / "Info.plist").string(),
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
            "<string>com.example.shop</string><key>CFBundleVersion</key><string>7</string></dict></plist>"));
        fnd::Bundle::setMain((m_home / "bundle").string());
        fnd::Paths::setHome((m_home / "home").string());
        // The keychain sits in an optional so that SetUp and TearDown decide its lifetime; it is
        // gone before the base class tears down.
        m_keychain.emplace();
    }
    void TearDown() override {
        m_keychain.reset();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
        PorticoTest::TearDown();
    }
    std::filesystem::path m_home;
    std::optional<fnd::testing::ScopedMemoryKeychain> m_keychain;
};

TEST_F(IdentityTest, DeviceIdentifierIsMadeOnceAndKeptInTheKeychain) {
    const std::string id = UUID::getUUID();
    // The pattern is a random UUID in capitals: the third group starts with 4 and the fourth with
    // 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << id;
    EXPECT_EQ(UUID::getUUID(), id);
    // The item's name is the bundle identifier followed by "vorn", so another bundle identifier
    // would lead to another device identifier.
    EXPECT_EQ(KeyChainStore::load("com.example.shopvorn"), id);
    // An empty or unreadable item is replaced by a new identifier.
    KeyChainStore::save("com.example.shopvorn", "");
    const std::string second = UUID::getUUID();
    EXPECT_NE(second, id);
    // Writes raw text past KeyChainStore, which would have encoded it properly. The load must be
    // checked before the next getUUID(), since that call replaces the broken item.
    ASSERT_TRUE(fnd::Keychain::shared().set("com.example.shopvorn", "com.example.shopvorn", "{not json"));
    EXPECT_TRUE(KeyChainStore::load("com.example.shopvorn").is_null());
    EXPECT_NE(UUID::getUUID(), second);
    // Two first calls at once agree.
    KeyChainStore::deleteKeyData("com.example.shopvorn");
    // With the item deleted, both threads find nothing stored. Without a common lock each could
    // make its own identifier. The strings are read after both joins, so the test itself has no
    // race.
    std::string a, b;
    std::thread t1([&] { a = UUID::getUUID(); });
    std::thread t2([&] { b = UUID::getUUID(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
}

TEST_F(IdentityTest, KeychainItemsKeepTheirValues) {
    // Text, a number and a nested dictionary each overwrite the same item, which also shows that
    // saving replaces the earlier value.
    const fnd::Value values[] = {"text", 42, fnd::Value{{"a", fnd::Value::array({1, "x"})}}};
    for (const auto& v : values) {
        KeyChainStore::save("item", v);
        EXPECT_EQ(KeyChainStore::load("item"), v);
    }
    KeyChainStore::deleteKeyData("item");
    EXPECT_TRUE(KeyChainStore::load("item").is_null());
    EXPECT_TRUE(KeyChainStore::load("never").is_null());
    // A keychain that refuses the write: the identifier is still answered.
    (**m_keychain).failWrites = true;
    // 36 characters are 32 hex digits and 4 hyphens.
    EXPECT_EQ(UUID::getUUID().size(), 36u);
}

// The flag is "1" after the first saveFirstLoad() and "0" from the next run on. A lost defaults
// file brings back "1", while the identifier survives in the keychain.
TEST_F(IdentityTest, FirstLaunchFlagAcrossRunsAndReinstall) {
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(KeyChainStore::getFirstLoad(), "1");
    const std::string id = UUID::getUUID();
    // Writes the defaults to disk before the loop drops the copy in memory; without it the next
    // run would look like a first launch.
    fnd::UserDefaults::standardUserDefaults().synchronize();
    // Two rounds, because "1" becoming "0" and "0" staying "0" are different steps.
    for (int run = 0; run < 2; ++run) {
        fnd::UserDefaults::resetStandardUserDefaults(); // a new run reads the file again
        KeyChainStore::saveFirstLoad();
        EXPECT_EQ(KeyChainStore::getFirstLoad(), "0") << run;
        fnd::UserDefaults::standardUserDefaults().synchronize();
    }
    // Reinstalling drops the user defaults but not the keychain.
    fnd::UserDefaults::resetStandardUserDefaults();
    // The folder goes after the reset, so the next access finds neither memory nor file.
    std::filesystem::remove_all(fnd::Paths::preferences());
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(KeyChainStore::getFirstLoad(), "1");
    EXPECT_EQ(UUID::getUUID(), id);
    // Any other stored value is left alone.
    fnd::UserDefaults::standardUserDefaults().setObject("firstOpen", "x");
    KeyChainStore::saveFirstLoad();
    EXPECT_EQ(KeyChainStore::getFirstLoad(), "x");
}

TEST_F(IdentityTest, BundleVersionsComeFromInfoPlist) {
    EXPECT_EQ(DeviceInfo::shareManager().getCFBundleVersion(), "7");
    // The test Info.plist has no short version string, and a missing key gives a null value, not
    // empty text.
    EXPECT_TRUE(DeviceInfo::shareManager().getCFBundleShortVersionString().is_null());
}

} // namespace
} // namespace portico
