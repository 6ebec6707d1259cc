// The download list: records of file downloads kept in the SQLite file "htt.sql" in Documents, table
// `downloadlist` (no key: an address added twice is two rows). Every operation opens the database,
// runs its one statement with bound arguments and closes it again; a database that cannot be opened
// gives false (or an empty list). The user default "downloadlist" says the table was made; a table
// missing behind a set flag is made again.
//
// Files named by records lie in the download folder (LCDownloadManager::downloadFolder) and are
// reached by their base name only.
//
// Threads: the calling thread (each call has its own connection).
#pragma once

#include "services/LCDownloadManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class DataBaseManager {
public:
    DataBaseManager() = delete;

    static constexpr int kFinished = 4;
    static constexpr const char* kCreatedKey = "downloadlist";

    // The statements, as the stored files have always been written.
    static const char* const kCreate;
    static const char* const kExists;
    static const char* const kAdd;
    static const char* const kDelete;
    static const char* const kChangeState;
    static const char* const kReadAll;

    static std::string databasePath();

    static bool dataBaseCreateDownloadList();
    static bool databaseCheckDownIfExistence(const Download& record);
    static bool dataBaseAddList(const Download& record);
    static bool dataBaseDeleteData(const Download& record);
    static bool dataBaseChangeDownState(const Download& record);
    static std::vector<std::shared_ptr<Download>> dataBaseGetAllData();

    static std::uint64_t fileSizeForPath(const std::string& fileName);
    static bool databaseCheckFileNameIfExistence(const std::string& fileName);
    static bool databaseDeleteFile(const std::string& fileName);
};

} // namespace portico
