// Shared by the settings tests: a temporary bundle folder with an enciphered "Setting.txt".
#pragma once

#include "helpers/PorticoTest.h"
#include "helpers/RunProgram.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "settings/GetPlist.h"
#include "settings/SettingsCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace portico::settingstest {

// AES-128 in CBC mode needs 16 bytes for the key and 16 for the IV. The two test keys share their
// IV, so a failure with the other one comes from the key.
inline const SettingsKey kTestKey{"0123456789abcdef", "fedcba9876543210"};
inline const SettingsKey kOtherKey{"ZYXWVUTSRQPONMLK", "fedcba9876543210"};

using testing::hex;
using testing::runProgram;

// Gives each test its own folder as main bundle. Write the key and the resource before the first
// lookup, because a loaded store is kept until resetSettings().
class SettingsBundleTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // A key inherited from the environment would win over the bundle's "settings.key".
        unsetenv(SettingsCipher::kKeyEnv);
        unsetenv(SettingsCipher::kIvEnv);
        // The process id separates test programs running at once, the counter the tests within
        // one.
        m_dir = std::filesystem::temp_directory_path() /
                ("portico-settings-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_dir);
        fnd::Bundle::setMain(m_dir.string());
    }
    void TearDown() override {
        unsetenv(SettingsCipher::kKeyEnv);
        unsetenv(SettingsCipher::kIvEnv);
        // With an error code, a failed removal does not throw.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        PorticoTest::TearDown();
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void writeKeyFile(const SettingsKey& key, const std::string& name = "settings.key") {
        ASSERT_TRUE(fnd::writeFileAtomically(path(name), key.key + "\n" + key.iv + "\n"));
    }
    void writeResource(const std::string& text) {
        ASSERT_TRUE(fnd::writeFileAtomically(path("Setting.txt"), text));
    }
    // The load succeeds only if the key found by GetPlist matches this one.
    void writeSettings(const fnd::Value& settings, const SettingsKey& key = kTestKey) {
        auto cipher = SettingsCipher::crypt(fnd::plist::toXml(settings), SettingsCipher::kEncrypt, key);
        ASSERT_TRUE(cipher);
        writeResource(*cipher);
    }

    std::filesystem::path m_dir;
    static inline int s_counter = 0;
};

} // namespace portico::settingstest
