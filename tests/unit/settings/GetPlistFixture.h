// Shared by the settings tests: a temporary bundle folder with an enciphered "Setting.txt", and a
// way to run a program by argument vector.
#pragma once

#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Plist.h"
#include "settings/GetPlist.h"
#include "settings/SettingsCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace portico::settingstest {

inline const SettingsKey kTestKey{"0123456789abcdef", "fedcba9876543210"};
inline const SettingsKey kOtherKey{"ZYXWVUTSRQPONMLK", "fedcba9876543210"};

inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Runs argv[0] from PATH with the arguments, no shell; the exit status, or -1.
inline int runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class SettingsBundleTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        unsetenv(SettingsCipher::kKeyEnv);
        unsetenv(SettingsCipher::kIvEnv);
        m_dir = std::filesystem::temp_directory_path() /
                ("portico-settings-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_dir);
        fnd::Bundle::setMain(m_dir.string());
    }
    void TearDown() override {
        unsetenv(SettingsCipher::kKeyEnv);
        unsetenv(SettingsCipher::kIvEnv);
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
    void writeSettings(const fnd::Value& settings, const SettingsKey& key = kTestKey) {
        auto cipher = SettingsCipher::crypt(fnd::plist::toXml(settings), SettingsCipher::kEncrypt, key);
        ASSERT_TRUE(cipher);
        writeResource(*cipher);
    }

    std::filesystem::path m_dir;
    static inline int s_counter = 0;
};

} // namespace portico::settingstest
