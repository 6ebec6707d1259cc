// Downloads of the application into its download folder (Documents/Lorvantis/Download), continued
// from the size on disk by a range request (net::ResumableDownload decides what reaches the file).
//
// One registry for the whole process, keyed by the file: a request for a file whose download runs
// gets that running download (no second transfer appends into the same file); a paused one is
// cancelled and a new one continues from the size on disk. File names are one path component: a
// name with folders keeps its last component, and a name that is empty, hidden or "." or ".." is
// refused.
//
// Threads: main queue only; progress, success and failure arrive on the main queue.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/ResumableDownload.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace portico {

// The record of a listed download (see DataBaseManager; only its address and name are read here).
struct Download {
    std::string downloadUrl; // identifies the row
    std::string fileName;    // in the download folder
    std::int64_t totalLength = 0;
    std::int64_t recvLength = 0; // bytes on disk, worked out when the list is read
    std::string fileType;
    std::int32_t loadState = 0; // 4: finished
    double progress = 0;        // 0...1, worked out when the list is read
    std::string fileFormat;
};

class LCDownloadManager {
public:
    using Operation = std::shared_ptr<net::ResumableDownload>;
    using Progress = std::function<void(std::int64_t received, std::int64_t expected, double fraction)>;
    using Success = std::function<void(const Operation& operation, const net::HttpResponse& response)>;
    using Failure = std::function<void(const Operation& operation, const fnd::Error& error)>;

    static constexpr const char* kNoAddressDomain = "获取不到下载地址";

    // The download folder, created when missing.
    static std::string downloadFolder();
    static std::uint64_t fileSizeForPath(const std::string& path);

    // Starts (or joins) the download of the address into the named file. Nothing when the name is
    // refused: the failure block gets the error at once (on the main queue).
    static Operation downloadFileWithURLString(const std::string& url, const std::string& cachePath,
                                               Progress progress, Success success, Failure failure);
    static void pauseWithOperation(const Operation& operation);

    // The record's download; without a record or an address the failure block gets the error of
    // domain "获取不到下载地址", code -1, and no operation.
    std::shared_ptr<Download> download;
    void startDownLoadProgress(Progress progress, Success success, Failure failure);
};

namespace testing {
// Forgets every registered download (they keep running if they run).
void resetDownloads();
} // namespace testing

} // namespace portico
