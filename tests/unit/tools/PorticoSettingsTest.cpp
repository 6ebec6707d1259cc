// The portico-settings program against the openssl command line, both ways.
#include "helpers/RunProgram.h"
#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Key and initialisation vector have 16 characters each, the sizes AES-128 in CBC mode needs. The
// openssl commands take them as hex digits, while the key file and the environment hold the plain
// characters.
const std::string kKey = "0123456789abcdef";
const std::string kIv = "fedcba9876543210";

using portico::testing::hex;

// Returns the program's exit status. Error output is dropped because several tests provoke
// failures on purpose.
int run(const std::vector<std::string>& argv) {
    return portico::testing::runProgram(argv, portico::testing::ErrorOutput::Discard);
}

class PorticoSettingsTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_tool = std::string(PORTICO_BINARY_DIR) + "/tools/portico-settings";
        if (!fs::exists(m_tool)) GTEST_SKIP() << "portico-settings is not built";
        if (run({"openssl", "version"}) != 0) GTEST_SKIP() << "openssl command line not installed";
        // Variables inherited from the shell would supply a key and make the test that expects a
        // refusal without one fail.
        unsetenv("PORTICO_SETTINGS_KEY");
        unsetenv("PORTICO_SETTINGS_IV");
        // The process number keeps test programs running at the same time apart. A folder left by
        // an earlier process with the same number is removed first.
        m_dir = fs::temp_directory_path() / ("portico-settings-tool-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(portico::fnd::writeFileAtomically(path("demo.key"), kKey + "\n" + kIv + "\n"));
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        // Twenty entries make the text longer than one cipher block and its base64 form longer
        // than one line, and the non-ASCII character checks that bytes pass through unchanged.
        for (int i = 0; i < 20; ++i)
            plist += "<key>key" + std::to_string(i) + "</key><string>值 " + std::to_string(i) + "</string>";
        plist += "</dict></plist>\n";
        m_plain = plist;
        ASSERT_TRUE(portico::fnd::writeFileAtomically(path("settings.plist"), m_plain));
    }
    void TearDown() override {
        unsetenv("PORTICO_SETTINGS_KEY");
        unsetenv("PORTICO_SETTINGS_IV");
        std::error_code ec;
        // Passing an error code keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_dir, ec);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string read(const std::string& name) const { return portico::fnd::readFile(path(name)).value(); }

    std::string m_tool;
    fs::path m_dir;
    std::string m_plain;
};

TEST_F(PorticoSettingsTool, EncryptedOutputDecryptsWithOpenssl) {
    ASSERT_EQ(
        run({m_tool, "encrypt", "--key-file", path("demo.key"), path("settings.plist"), path("Setting.txt")}),
        0);
    // The first line break must be the last character. The openssl command below depends on this,
    // since its -A option reads the base64 text as a single line.
    EXPECT_EQ(read("Setting.txt").find('\n'), read("Setting.txt").size() - 1); // one line
    ASSERT_EQ(run({"openssl", "enc", "-d", "-aes-128-cbc", "-base64", "-A", "-K", hex(kKey), "-iv", hex(kIv),
                   "-in", path("Setting.txt"), "-out", path("back.plist")}),
              0);
    EXPECT_EQ(read("back.plist"), m_plain);
}

TEST_F(PorticoSettingsTool, DecryptsWhatOpensslMadeWithKeyFileOrEnvironment) {
    // Without -A, openssl breaks its base64 output into lines, so this also checks that the tool
    // accepts line breaks inside the encrypted text.
    ASSERT_EQ(run({"openssl", "enc", "-aes-128-cbc", "-base64", "-K", hex(kKey), "-iv", hex(kIv), "-in",
                   path("settings.plist"), "-out", path("Setting.txt")}),
              0);
    ASSERT_EQ(run({m_tool, "decrypt", "--key-file", path("demo.key"), path("Setting.txt"), path("a.plist")}),
              0);
    EXPECT_EQ(read("a.plist"), m_plain);
    // The deciphered settings are readable by their owner only.
    struct stat st {};
    ASSERT_EQ(stat(path("a.plist").c_str(), &st), 0);
    // The mask removes the file type from the mode, leaving the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // No key file is given in the next run, so the key has to come from these variables. TearDown
    // clears them again for the following tests.
    setenv("PORTICO_SETTINGS_KEY", kKey.c_str(), 1);
    setenv("PORTICO_SETTINGS_IV", kIv.c_str(), 1);
    ASSERT_EQ(run({m_tool, "decrypt", path("Setting.txt"), path("b.plist")}), 0);
    EXPECT_EQ(read("b.plist"), m_plain);
}

// Status 1 means that well-formed arguments led to a failure, such as no key, a wrong key or an
// absent input. Status 2 means that the arguments themselves were wrong: an unknown command or no
// output path.
TEST_F(PorticoSettingsTool, RefusesWithoutKeyWrongKeyOrBadArguments) {
    ASSERT_EQ(
        run({m_tool, "encrypt", "--key-file", path("demo.key"), path("settings.plist"), path("Setting.txt")}),
        0);
    EXPECT_EQ(run({m_tool, "decrypt", path("Setting.txt"), path("out.plist")}), 1); // no key anywhere
    // The wrong key has the right length and comes with the right vector, so the key file is well
    // formed and the refusal has to come from deciphering.
    ASSERT_TRUE(portico::fnd::writeFileAtomically(path("wrong.key"), "ZYXWVUTSRQPONMLK\n" + kIv + "\n"));
    EXPECT_EQ(
        run({m_tool, "decrypt", "--key-file", path("wrong.key"), path("Setting.txt"), path("out.plist")}), 1);
    // Neither failed run may leave an output file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(path("out.plist")));
    EXPECT_EQ(run({m_tool, "scramble", path("Setting.txt"), path("out.plist")}), 2);
    EXPECT_EQ(run({m_tool, "decrypt", path("Setting.txt")}), 2);
    EXPECT_EQ(run({m_tool, "decrypt", "--key-file", path("demo.key"), path("absent.txt"), path("out.plist")}),
              1);
}

} // namespace
