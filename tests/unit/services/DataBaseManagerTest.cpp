// The download list in its SQLite file: statements as stored files know them, reads, and files of the
// download folder by base name only.
#include "services/DataBaseManager.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>

namespace portico {
namespace {

// Drives the download list through a SQLite file and a download folder on disk. Rows go in through
// the manager's add call and come back with a received length and a progress that the stored
// record never held: both are worked out on reading from the state, the total and the file in the
// folder. A second connection opened by the tests puts the table into conditions the add call does
// not produce, such as NULL columns or no table. The file helpers are then given names that point
// out of the folder.
class DataBaseManagerTest : public portico::testing::PorticoTest {
protected:
    static Download record(const std::string& url, const std::string& name, std::int64_t total, int state) {
        Download d;
        d.downloadUrl = url;
        d.fileName = name;
        d.totalLength = total;
        d.loadState = state;
        d.fileType = "video";
        d.fileFormat = "mp4";
        return d;
    }
    // ASSERT_TRUE returns from this helper alone, so a failed write is reported but the calling
    // test goes on.
    static void writeDownload(const std::string& name, std::size_t bytes) {
        ASSERT_TRUE(fnd::writeFileAtomically(fnd::joinPath(LCDownloadManager::downloadFolder(), name),
                                             std::string(bytes, 'x')));
    }
    // Runs a statement of the test's own on the file.
    static void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DataBaseManager::databasePath().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_F(DataBaseManagerTest, TheStatementsKeepTheirBlankRuns) {
    // Collects the lengths of runs of two or more blanks; single blanks are ignored, so "a  b c"
    // gives {2}.
    auto runs = [](const std::string& text) {
        std::vector<std::size_t> lengths;
        const std::regex blanks(" {2,}");
        for (std::sregex_iterator it(text.begin(), text.end(), blanks), end; it != end; ++it)
            lengths.push_back(static_cast<std::size_t>(it->length()));
        return lengths;
    };
    // Six runs of 13 blanks here and six of 16 below: re-indenting either literal changes the
    // statement's text and fails the test.
    EXPECT_EQ(runs(DataBaseManager::kCreate), std::vector<std::size_t>(6, 13));
    EXPECT_EQ(runs(DataBaseManager::kAdd), std::vector<std::size_t>(6, 16));
    EXPECT_EQ(std::string(DataBaseManager::kAdd).substr(0, 25), "insert into downloadlist(");
}

TEST_F(DataBaseManagerTest, RowsReadBackWithTheirProgress) {
    writeDownload("part.mp4", 1000);
    // State 4 counts as complete: the test writes no done.mp4, yet the received length reads as
    // the full total and the progress as 1.
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("https://a.example/done", "done.mp4", 5'000'000, 4)));
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("https://a.example/part", "part.mp4", 4000, 1)));
    // A total of 0 with 1000 bytes on disk: the progress must read 0 and not come from a division
    // by zero.
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(record("https://a.example/zero", "part.mp4", 0, 1)));
    ASSERT_TRUE(
        DataBaseManager::dataBaseAddList(record("https://a.example/big", "../../etc/passwd", 20'000'001, 2)));
    const auto list = DataBaseManager::dataBaseGetAllData();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->recvLength, 5'000'000);
    EXPECT_EQ(list[0]->progress, 1);
    EXPECT_EQ(list[0]->fileFormat, "mp4");
    EXPECT_EQ(list[0]->fileType, "video");
    EXPECT_EQ(list[1]->recvLength, 1000);
    // 1000 bytes on disk of a total of 4000 give 0.25.
    EXPECT_EQ(list[1]->progress, 0.25);
    EXPECT_EQ(list[2]->progress, 0);
    // An odd total above 2^24 (16,777,216) shows a detour through float, which would round
    // 20,000,001 to 20,000,000.
    EXPECT_EQ(list[3]->totalLength, 20'000'001);
    EXPECT_EQ(list[3]->recvLength, 0) << "a name with folders reaches no file outside the download folder";
}

TEST_F(DataBaseManagerTest, AnAddressAddedTwiceIsTwoRowsAndGoesAsOne) {
    const auto r = record("https://a.example/x", "x.mp4", 10, 1);
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(r));
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(r));
    EXPECT_EQ(DataBaseManager::dataBaseGetAllData().size(), 2u);
    EXPECT_TRUE(DataBaseManager::databaseCheckDownIfExistence(r));
    // The copy differs from the stored rows in its state alone, so one call has to find and change
    // both of them.
    auto finished = r;
    finished.loadState = 4;
    EXPECT_TRUE(DataBaseManager::dataBaseChangeDownState(finished));
    for (const auto& row : DataBaseManager::dataBaseGetAllData())
        EXPECT_EQ(row->loadState, 4);
    EXPECT_TRUE(DataBaseManager::dataBaseDeleteData(r));
    EXPECT_TRUE(DataBaseManager::dataBaseGetAllData().empty());
    EXPECT_FALSE(DataBaseManager::databaseCheckDownIfExistence(r));
    // An address that is SQL stays an address.
    const auto odd = record("x' or '1'='1", "odd.mp4", 1, 1);
    // Spliced into a condition between quotes, this address would become x' or '1'='1 and match
    // any row; it has to be stored and found as plain text.
    ASSERT_TRUE(DataBaseManager::dataBaseAddList(odd));
    EXPECT_FALSE(DataBaseManager::databaseCheckDownIfExistence(r));
    EXPECT_TRUE(DataBaseManager::databaseCheckDownIfExistence(odd));
}

TEST_F(DataBaseManagerTest, NullTextsReadEmptyAndAMissingTableIsMadeAgain) {
    ASSERT_TRUE(DataBaseManager::dataBaseCreateDownloadList());
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().boolForKey("downloadlist"));
    // The columns left out are NULL. SQLite hands back a null pointer for such a text, which must
    // not reach a std::string constructor.
    exec("insert into downloadlist(downloadUrl) values ('https://a.example/null')");
    const auto list = DataBaseManager::dataBaseGetAllData();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->fileName, "");
    EXPECT_EQ(list[0]->fileType, "");
    // The flag stays set while the table has gone: adding makes it again.
    exec("drop table downloadlist");
    // The add call cannot rely on the flag alone. The count of 1 below is the new row, since the
    // earlier one went with the table.
    EXPECT_TRUE(DataBaseManager::dataBaseAddList(record("https://a.example/y", "y.mp4", 1, 1)));
    EXPECT_EQ(DataBaseManager::dataBaseGetAllData().size(), 1u);
}

TEST_F(DataBaseManagerTest, FilesOfTheDownloadFolderByBaseNameOnly) {
    writeDownload("a.mp4", 3);
    const std::string outside = fnd::joinPath(LCDownloadManager::downloadFolder(), "../outside.txt");
    ASSERT_TRUE(fnd::writeFileAtomically(outside, "keep"));
    struct Case {
        std::string name;
        std::uint64_t size;
        bool exists;
    };
    const Case cases[] = {
        {"a.mp4", 3, true}, {"missing.mp4", 0, false}, {"../outside.txt", 0, false}, {"", 0, false}};
    // The file outside holds four bytes, so a size of 0 shows it was not reached. The empty name
    // must not stand for the folder itself.
    for (const auto& c : cases) {
        EXPECT_EQ(DataBaseManager::fileSizeForPath(c.name), c.size) << c.name;
        EXPECT_EQ(DataBaseManager::databaseCheckFileNameIfExistence(c.name), c.exists) << c.name;
    }
    EXPECT_FALSE(DataBaseManager::databaseDeleteFile("../outside.txt"));
    EXPECT_TRUE(fnd::fileExists(outside));
    EXPECT_TRUE(DataBaseManager::databaseDeleteFile("a.mp4"));
    // The second deletion finds no file and reports false.
    EXPECT_FALSE(DataBaseManager::databaseDeleteFile("a.mp4"));
}

} // namespace
} // namespace portico
