/*
 * Checks bundle lookup, the folder paths and the user defaults against real files in a temporary
 * folder. The fixture resets the process-wide state, writes a small bundle, then points Bundle and
 * Paths into that folder, so each test starts from its own home. Values are set through one
 * defaults object and read through another on the same path, which proves that they reached the
 * file. Time is virtual, so a delayed save waits until a test advances the scheduler.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/Reset.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace portico::fnd {
namespace {

class FoundationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before setHome below, since a reset chooses a fresh home of its own and
        // would undo that setting.
        testing::reset();
        ASSERT_TRUE(ensureDirectory(m_dir / "bundle").ok());
        ASSERT_TRUE(
            plist::writeXmlFile(m_dir / "bundle/Info.plist", Value{{"CFBundleIdentifier", "com.example.shop"},
                                                                   {"CFBundleShortVersionString", "2.1"},
                                                                   {"Empty", nullptr}})
                .ok());
        ASSERT_TRUE(writeFileAtomically(m_dir / "bundle/Setting.txt", "cipher").ok());
        ASSERT_TRUE(writeFileAtomically(m_dir / "bundle/refresh.gif", "gif").ok());
        // Lies beside the bundle folder, not in it, as the target of "../secret" in the lookup
        // test. It has to exist, or its absence alone would explain why nothing is found.
        ASSERT_TRUE(writeFileAtomically(m_dir / "secret", "outside").ok());
        Bundle::setMain(m_dir / "bundle");
        Paths::setHome(m_dir / "home");
    }
    // Runs while m_dir still exists, as members are destroyed after TearDown, so the shared state
    // is reset before the folder object goes.
    void TearDown() override { testing::reset(); }

    portico::testing::TempFolder m_dir;
    testing::ScopedVirtualScheduler m_scheduler;
};

TEST_F(FoundationStateTest, BundleFindsResourcesOnlyInsideItsFolder) {
    const Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.shop");
    // The lookup returns a pointer that is null for an absent key, so this has to hold before the
    // next line dereferences it.
    ASSERT_NE(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), nullptr);
    EXPECT_EQ(*bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), "2.1");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("Absent"), nullptr);

    EXPECT_EQ(bundle.pathForResource("Setting", "txt"), m_dir / "bundle/Setting.txt");
    EXPECT_EQ(bundle.pathForResource("Setting.txt"), m_dir / "bundle/Setting.txt");
    // An extension the name already ends in is not added twice: the lookup does not go for
    // refresh.gif.gif.
    EXPECT_EQ(bundle.pathForResource("refresh.gif", "gif"), m_dir / "bundle/refresh.gif");
    EXPECT_EQ(bundle.pathForResource("missing", "png"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("../secret"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("/etc/passwd"), std::nullopt);
    // Joined to the folder, an empty name would mean the bundle folder itself, which is not a
    // resource.
    EXPECT_EQ(bundle.pathForResource(""), std::nullopt);

    // This folder was never created, so there is no Info.plist. The dictionary is still an object
    // and the identifier an empty string, which lets callers look up keys without a check first.
    Bundle bare(m_dir / "home-less");
    EXPECT_TRUE(bare.infoDictionary().is_object());
    EXPECT_EQ(bare.bundleIdentifier(), "");
}

TEST_F(FoundationStateTest, PathsMakePrivateFoldersUnderTheHome) {
    EXPECT_EQ(Paths::documents(), m_dir / "home/Documents");
    EXPECT_EQ(Paths::caches(), m_dir / "home/Library/Caches");
    EXPECT_EQ(Paths::preferences(), m_dir / "home/Library/Preferences");
    EXPECT_EQ(Paths::cookies(), m_dir / "home/Library/Cookies");
    EXPECT_EQ(Paths::tmp(), m_dir / "home/tmp");
    struct stat st;
    // Nothing here creates the folder by hand: asking Paths for it is what makes it.
    ASSERT_EQ(::stat(Paths::caches().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Paths::appIdentifier(), "com.example.shop");

    // Drops the home set by the fixture, which would otherwise win over the environment. The home
    // is then made of XDG_DATA_HOME, "portico" and the identifier from the bundle's Info.plist.
    Paths::resetHome();
    ::setenv("XDG_DATA_HOME", (m_dir / "xdg").c_str(), 1);
    EXPECT_EQ(Paths::home(), m_dir / "xdg/portico/com.example.shop");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FoundationStateTest, UserDefaultsPersistAcrossInstances) {
    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.path(), m_dir / "home/Library/Preferences/com.example.shop.plist");
    defaults.setBool("first", true);
    defaults.setInteger("count", 3);
    defaults.setObject("name", "店");
    defaults.setObject("list", Value::array({1, 2}));
    defaults.setDouble("ratio", 1.5);
    defaults.setObject("gone", "x");
    // Removed before anything is saved, so the reread must not find the earlier "x".
    defaults.removeObjectForKey("gone");
    EXPECT_TRUE(defaults.synchronize());

    UserDefaults reread(defaults.path());
    EXPECT_TRUE(reread.boolForKey("first"));
    EXPECT_EQ(reread.integerForKey("count"), 3);
    EXPECT_EQ(reread.stringForKey("name"), "店");
    // A number can be read as text, so 3 gives "3", but a list has no text form and gives nullopt.
    EXPECT_EQ(reread.stringForKey("count"), "3");
    EXPECT_EQ(reread.stringForKey("list"), std::nullopt);
    EXPECT_EQ(reread.objectForKey("list"), Value::array({1, 2}));
    EXPECT_DOUBLE_EQ(reread.doubleForKey("ratio"), 1.5);
    EXPECT_TRUE(reread.objectForKey("gone").is_null());
    EXPECT_FALSE(reread.boolForKey("absent"));
    EXPECT_EQ(reread.integerForKey("absent"), 0);
    struct stat st;
    ASSERT_EQ(::stat(defaults.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FoundationStateTest, UserDefaultsSaveSoonAfterAChangeAndOnDestruction) {
    std::string path = m_dir / "prefs.plist";
    {
        UserDefaults defaults(path);
        defaults.setInteger("a", 1);
        // A change only schedules a save. Nothing is on disk until the scheduler moves, and one
        // virtual second is enough.
        EXPECT_FALSE(fileExists(path));
        m_scheduler->advance(1.0);
        ASSERT_TRUE(fileExists(path));
        EXPECT_EQ(UserDefaults(path).integerForKey("a"), 1);
        // No time passes between this change and the end of the scope, so only the destructor can
        // have written the 2.
        defaults.setInteger("a", 2);
    }
    EXPECT_EQ(UserDefaults(path).integerForKey("a"), 2);
    m_scheduler->advance(5); // the pending save of a destroyed instance does nothing

    // A damaged file gives empty defaults and is replaced whole by the next save.
    ASSERT_TRUE(writeFileAtomically(path, "<plist><dict><key>").ok());
    UserDefaults damaged(path);
    EXPECT_TRUE(damaged.dictionaryRepresentation().empty());
    damaged.setInteger("b", 5);
    // Saves at once, without the scheduler having to move.
    EXPECT_TRUE(damaged.synchronize());
    // The extra parentheses keep the macro from taking the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(UserDefaults(path).dictionaryRepresentation(), (Value{{"b", 5}}));
}

TEST_F(FoundationStateTest, UserDefaultsAreSafeAcrossThreads) {
    auto& defaults = UserDefaults::standardUserDefaults();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread owns one key, so its final value is known: the last i is 199. The
                // read of k0 makes the other threads meet the writes of thread 0.
                defaults.setInteger("k" + std::to_string(t), i);
                (void)defaults.integerForKey("k0");
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Only after the joins, so that the saved file holds the last write of each thread.
    EXPECT_TRUE(defaults.synchronize());
    UserDefaults reread(defaults.path());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reread.integerForKey("k" + std::to_string(t)), 199);
}

} // namespace
} // namespace portico::fnd
