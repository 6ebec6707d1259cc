/*
 * Turns Download records into rows of an SQLite table and back. How much of an unfinished download
 * has arrived is not stored: reading the list takes it from the size of the file on disk.
 * Connection owns the handle and the statement loop, and small lambdas bind arguments and receive
 * rows. Adding a record makes the table first when needed; the other record operations simply fail
 * without it. Rows are matched by downloadUrl, so a delete or a state change touches every row
 * with that address.
 */
#include "services/DataBaseManager.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace portico {

// clang-format off
const char* const DataBaseManager::kCreate =
    "create table if not exists downloadlist(             downloadUrl varchar,             fileName text,             totalLength unsigned long long,             loadState integer,             fileType varchar,             fileFormat varchar);";
const char* const DataBaseManager::kExists = "select * from downloadlist where downloadUrl = ?";
// Arguments are bound by position: fileFormat is fifth and fileType sixth here, the reverse of
// their order in the table.
const char* const DataBaseManager::kAdd =
    "insert into downloadlist(                downloadUrl,                fileName,                totalLength,                loadState,                fileFormat,                fileType) values (?,?,?,?,?,?)";
const char* const DataBaseManager::kDelete = "delete from downloadlist where downloadUrl = ?";
const char* const DataBaseManager::kChangeState = "update downloadlist set loadState = ? where downloadUrl = ?";
const char* const DataBaseManager::kReadAll = "select * from downloadlist";
// clang-format on

namespace {

// One connection for one operation: opened here, closed when it goes.
class Connection {
public:
    Connection() {
        if (sqlite3_open_v2(DataBaseManager::databasePath().c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            log::warn("downloads", "the download list cannot be opened");
            // A failed open can still leave a handle, which needs closing; closing a null one does
            // nothing.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    // run() finalizes its statement before it returns, so none is left to keep the connection from
    // closing.
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return m_db != nullptr; }
    sqlite3* db() const { return m_db; }

    using Binder = std::function<void(sqlite3_stmt*)>;
    // Runs the statement with its arguments bound; each row goes to `row`. False when it fails.
    bool run(const char* sql, const Binder& bind = {}, const std::function<void(sqlite3_stmt*)>& row = {}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return false;
        }
        if (bind) bind(statement);
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            if (row) row(statement);
        sqlite3_finalize(statement);
        // A statement that matches no row also ends in SQLITE_DONE, so true means it ran, not that
        // it found or changed something.
        return step == SQLITE_DONE;
    }
    // A failed query also answers false; making the table again then leaves existing rows alone,
    // because kCreate says "if not exists".
    bool hasTable() {
        bool found = false;
        run("select name from sqlite_master where type = 'table' and name = 'downloadlist'", {},
            [&found](sqlite3_stmt*) { found = true; });
        return found;
    }

private:
    sqlite3* m_db = nullptr;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive this call.
    // Parameters count from 1, result columns from 0.
    sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A column's text; NULL reads as "".
std::string columnText(sqlite3_stmt* statement, int index) {
    // The text is asked for first: that may convert the value, and the byte count must be the one
    // of the converted text.
    const auto* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, index))
                : "";
}

int columnIndex(sqlite3_stmt* statement, const char* name) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        if (std::string(sqlite3_column_name(statement, i)) == name) return i;
    return -1;
}

// A file of the download folder by its base name only; nothing for a name that is not one.
std::optional<std::string> downloadFile(const std::string& fileName) {
    auto base = fnd::safeBaseName(fileName);
    if (!base) return std::nullopt;
    return fnd::joinPath(LCDownloadManager::downloadFolder(), *base);
}

bool byAddress(const char* sql, const Download& record) {
    Connection c;
    return c && c.run(sql, [&record](sqlite3_stmt* s) { bindText(s, 1, record.downloadUrl); });
}

} // namespace

std::string DataBaseManager::databasePath() {
    return fnd::joinPath(fnd::Paths::documents(), "htt.sql");
}

bool DataBaseManager::dataBaseCreateDownloadList() {
    Connection c;
    if (!c) return false;
    // A transaction belongs to its connection, so all three statements go through c. The flag is
    // set only after the create succeeded.
    c.run("begin transaction");
    const bool made = c.run(kCreate);
    if (made) fnd::UserDefaults::standardUserDefaults().setBool(kCreatedKey, true);
    c.run("commit transaction");
    return made;
}

bool DataBaseManager::databaseCheckDownIfExistence(const Download& record) {
    Connection c;
    bool found = false;
    return c &&
           c.run(
               kExists, [&record](sqlite3_stmt* s) { bindText(s, 1, record.downloadUrl); },
               [&found](sqlite3_stmt*) { found = true; }) &&
           found;
}

bool DataBaseManager::dataBaseAddList(const Download& record) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    bool tableMissing = !defaults.boolForKey(kCreatedKey);
    if (!tableMissing) {
        // A flag left from a database that has since gone.
        Connection c;
        tableMissing = c && !c.hasTable();
    }
    if (tableMissing) {
        dataBaseCreateDownloadList();
        // With a stale flag this passes even when the create failed; the insert then fails on the
        // missing table, and the answer is still false.
        if (!defaults.boolForKey(kCreatedKey)) return false;
    }
    Connection c;
    return c && c.run(kAdd, [&record](sqlite3_stmt* s) {
        bindText(s, 1, record.downloadUrl);
        bindText(s, 2, record.fileName);
        sqlite3_bind_int64(s, 3, record.totalLength);
        sqlite3_bind_int(s, 4, record.loadState);
        bindText(s, 5, record.fileFormat);
        bindText(s, 6, record.fileType);
    });
}

// Removes the rows and leaves the file on disk; databaseDeleteFile removes that.
bool DataBaseManager::dataBaseDeleteData(const Download& record) {
    return byAddress(kDelete, record);
}

bool DataBaseManager::dataBaseChangeDownState(const Download& record) {
    Connection c;
    return c && c.run(kChangeState, [&record](sqlite3_stmt* s) {
        sqlite3_bind_int(s, 1, record.loadState);
        bindText(s, 2, record.downloadUrl);
    });
}

std::vector<std::shared_ptr<Download>> DataBaseManager::dataBaseGetAllData() {
    std::vector<std::shared_ptr<Download>> list;
    Connection c;
    if (!c) return list;
    // A missing table gives an empty list, and an error midway keeps the rows read so far. The
    // statement has no "order by", so callers cannot count on an order.
    c.run(kReadAll, {}, [&list](sqlite3_stmt* s) {
        auto record = std::make_shared<Download>();
        auto text = [s](const char* name) {
            const int i = columnIndex(s, name);
            return i < 0 ? std::string() : columnText(s, i);
        };
        record->downloadUrl = text("downloadUrl");
        record->fileName = text("fileName");
        record->fileFormat = text("fileFormat");
        record->fileType = text("fileType");
        // A column the table lacks leaves the field at its default.
        if (const int i = columnIndex(s, "totalLength"); i >= 0)
            record->totalLength = sqlite3_column_int64(s, i);
        if (const int i = columnIndex(s, "loadState"); i >= 0) record->loadState = sqlite3_column_int(s, i);
        // A finished download is reported complete without a look at its file. For others the
        // file's size counts: 250 bytes of 1000 give 0.25. A total of 0 skips the division and
        // leaves progress at its default.
        if (record->loadState == kFinished) {
            record->recvLength = record->totalLength;
            record->progress = 1;
        } else {
            record->recvLength = static_cast<std::int64_t>(fileSizeForPath(record->fileName));
            if (record->totalLength != 0)
                record->progress =
                    static_cast<double>(record->recvLength) / static_cast<double>(record->totalLength);
        }
        list.push_back(std::move(record));
    });
    return list;
}

// 0 stands alike for an unusable name, a missing file, a folder and an empty file.
std::uint64_t DataBaseManager::fileSizeForPath(const std::string& fileName) {
    const auto path = downloadFile(fileName);
    struct stat info {};
    if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool DataBaseManager::databaseCheckFileNameIfExistence(const std::string& fileName) {
    const auto path = downloadFile(fileName);
    return path && fnd::fileExists(*path);
}

// False also when the file was already gone; its row stays until dataBaseDeleteData.
bool DataBaseManager::databaseDeleteFile(const std::string& fileName) {
    const auto path = downloadFile(fileName);
    return path && ::unlink(path->c_str()) == 0;
}

} // namespace portico
