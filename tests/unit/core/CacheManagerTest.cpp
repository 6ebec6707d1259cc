/*
 * Exercises the cleaning and measuring of cache folders on a real directory tree with a home
 * folder and a sibling folder outside it. Each test writes files of known size, calls the static
 * functions and checks the disk or the returned size. Three rules are pinned down: some library
 * folders are kept and not counted, links are not followed, and paths outside the home are neither
 * emptied nor measured. The last test covers the text form of a size on its own.
 */
#include "core/CacheManager.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace portico {
namespace {

namespace fs = std::filesystem;

class CacheManagerTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        m_root = fs::temp_directory_path() / ("portico-cache-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home");
        // A sibling of the home, so anything in it that disappears shows that cleaning has left
        // the home.
        fs::create_directories(m_root / "outside");
        fnd::Paths::setHome((m_root / "home").string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
        PorticoTest::TearDown();
    }
    // Creates missing parent folders and fills the file with exactly size bytes, so the tests can
    // reckon with the totals.
    void file(const fs::path& path, std::size_t size) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(fnd::writeFileAtomically(path.string(), std::string(size, 'x')));
    }
    fs::path library() const { return fnd::Paths::library(); }
    fs::path tmp() const { return fnd::Paths::tmp(); }
    fs::path m_root;
};

TEST_F(CacheManagerTest, CleaningKeepsTheKeptFoldersAndRemovesTheRest) {
    file(library() / "Caches" / "images" / "a.png", 100);
    file(library() / "WebKit" / "data", 10);
    file(library() / "Caches" / "WebKit" / "cache", 10);
    file(library() / "Cookies" / "cookies.plist", 10);
    file(library() / "Preferences" / "com.example.plist", 10);
    file(library() / "Application Support" / "db", 10);
    file(library() / "Keychain" / "keychain.plist", 10);
    file(tmp() / "download.part", 10);
    file(tmp() / "nested" / "deep" / "x", 10);
    file(fs::path(fnd::Paths::documents()) / "page.json", 10);

    CacheManager::cleanCache();

    EXPECT_FALSE(fs::exists(library() / "Caches" / "images"));
    // The engine's folders stay: the engine empties them itself while it runs.
    for (const char* kept :
         {"Cookies/cookies.plist", "Preferences/com.example.plist", "Application Support/db",
          "Keychain/keychain.plist", "WebKit/data", "Caches/WebKit/cache"})
        EXPECT_TRUE(fs::exists(library() / kept)) << kept;
    // The temporary folder is emptied, nested folders included, but the folder itself must remain
    // for later downloads.
    EXPECT_TRUE(fs::exists(tmp()));
    EXPECT_TRUE(fs::is_empty(tmp()));
    EXPECT_TRUE(fs::exists(fs::path(fnd::Paths::documents()) / "page.json"));
}

TEST_F(CacheManagerTest, LinksAreRemovedButNeverFollowed) {
    // The target is 5 MB so that following a link would push the measured size far over the limit
    // of 1 checked below.
    file(m_root / "outside" / "precious" / "data", 5 * 1048576);
    fs::create_directories(library() / "Caches");
    fs::create_directory_symlink(m_root / "outside" / "precious", library() / "Caches" / "link");
    fs::create_symlink(m_root / "outside" / "precious" / "data", tmp() / "filelink");

    // Measured as links, not as what they point to.
    EXPECT_LT(CacheManager::sizeOfAllCache(), 1.0f);
    CacheManager::cleanCache();
    // symlink_status looks at the link itself. A plain exists() follows it and would also report
    // false for a link that is still there but points to nothing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(library() / "Caches" / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp() / "filelink")));
    EXPECT_TRUE(fs::exists(m_root / "outside" / "precious" / "data"));
}

TEST_F(CacheManagerTest, FoldersOutsideTheHomeAreLeftAlone) {
    file(m_root / "outside" / "keep", 2048);
    // The folder exists and holds 2048 bytes, yet it is left as it is and reported as 0, because
    // it lies outside the home.
    CacheManager::cleanPathFile((m_root / "outside").string());
    EXPECT_TRUE(fs::exists(m_root / "outside" / "keep"));
    EXPECT_EQ(CacheManager::folderSizeAtPath((m_root / "outside").string()), 0.0f);
    // Nor through a link that stands in for a folder of the home.
    const fs::path homeTmp = tmp();
    // The temporary folder itself becomes a link to the outside folder, so its path looks like
    // part of the home while its contents are not.
    fs::remove_all(homeTmp);
    fs::create_directory_symlink(m_root / "outside", homeTmp);
    CacheManager::cleanCache();
    EXPECT_TRUE(fs::exists(m_root / "outside" / "keep"));
    EXPECT_EQ(CacheManager::folderSizeAtPath((m_root / "home" / "missing").string()), 0.0f);
}

TEST_F(CacheManagerTest, SizesCountFilesAndFoldersButNotKeptOnes) {
    file(library() / "Caches" / "a", 1048576);
    // Cookies is a kept folder. If its 4 MB were counted, the total would be about 5 and break the
    // upper bound of 1.1.
    file(library() / "Cookies" / "big", 4 * 1048576);
    const float megabytes = CacheManager::folderSizeAtPath(library().string());
    EXPECT_GE(megabytes, 1.0f);
    EXPECT_LT(megabytes, 1.1f); // folders add their own small sizes
    // A single file is measured in bytes, a folder in megabytes. A missing file gives 0 and no
    // error.
    EXPECT_EQ(CacheManager::fileSizeAtPath((library() / "Caches" / "a").string()), 1048576);
    EXPECT_EQ(CacheManager::fileSizeAtPath((library() / "nothing").string()), 0);
}

TEST(CacheManagerText, TransformedValue) {
    struct Case {
        fnd::Value value;
        const char* text;
    };
    // The unit changes only above 1024: 1024 stays "1024.00 B", 1536 / 1024 gives "1.50 K", and
    // 1048577 is just over 1024 K and so becomes "1.00 M". Text holding a number is converted, and
    // other text counts as 0.
    const Case cases[] = {
        {1024, "1024.00 B"},          {1536, "1.50 K"},  {0, "0.00 B"},
        {"1048577", "1.00 M"},        {"abc", "0.00 B"}, {1e30, "827180.61 Y"}, // stays on the last unit
        {1073741824.0 * 3, "3.00 G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheManager::transformedValue(c.value), c.text) << c.value.dump();
}

} // namespace
} // namespace portico
