/*
 * Starts file downloads and keeps them in one process-wide map, keyed by full path in the download
 * folder. A request has its name reduced to a safe one, then joins the running download of that
 * path or replaces an idle one. Errors found before any transfer exists go through failLater, so
 * callers get them on the main queue like the others.
 */
#include "services/LCDownloadManager.h"

#include "platform/foundation/Files.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include <cerrno>

#include <map>

namespace portico {

namespace {

std::map<std::string, LCDownloadManager::Operation>& registry() {
    static std::map<std::string, LCDownloadManager::Operation> downloads;
    return downloads;
}

// The failure block runs after the requesting call has returned, and gets a null operation because
// none was made.
void failLater(const LCDownloadManager::Failure& failure, fnd::Error error) {
    if (!failure) return;
    fnd::Scheduler::main().async([failure, error = std::move(error)] { failure(nullptr, error); });
}

} // namespace

std::string LCDownloadManager::downloadFolder() {
    const std::string folder = fnd::joinPath(fnd::joinPath(fnd::Paths::documents(), "Lorvantis"), "Download");
    // A folder that cannot be made is only logged; the path is returned all the same.
    if (auto made = fnd::ensureDirectory(folder); !made.ok())
        log::info("download", "cannot create the download folder: " + made.error().message);
    return folder;
}

std::uint64_t LCDownloadManager::fileSizeForPath(const std::string& path) {
    return static_cast<std::uint64_t>(net::ResumableDownload::fileSizeForPath(path));
}

LCDownloadManager::Operation LCDownloadManager::downloadFileWithURLString(const std::string& url,
                                                                          const std::string& cachePath,
                                                                          Progress progress, Success success,
                                                                          Failure failure) {
    const auto name = fnd::safeBaseName(cachePath);
    if (!name) {
        failLater(failure, fnd::Error{"file", EINVAL, "the download's file name is not usable"});
        return nullptr;
    }
    const std::string path = fnd::joinPath(downloadFolder(), *name);
    auto& downloads = registry();
    if (auto it = downloads.find(path); it != downloads.end()) {
        const Operation& running = it->second;
        // Whoever joins gets the running operation as it is: the progress, success and failure
        // blocks of this request are not attached to it.
        if (running->state() == net::ResumableDownload::State::Running) return running;
        // Cancelled before the new operation is made for the same path. The reference points into
        // the map, so it must not be used after the erase.
        running->cancel();
        downloads.erase(it);
    }
    auto operation = net::ResumableDownload::create(url, path);
    operation->progress = std::move(progress);
    // The operation stores these blocks, so capturing it strongly would keep it alive for ever;
    // the callbacks get null if it has already gone.
    std::weak_ptr<net::ResumableDownload> weak = operation;
    operation->success = [weak, success](std::shared_ptr<const net::HttpOperation> op) {
        if (success) success(weak.lock(), op->response);
    };
    operation->failure = [weak, failure](std::shared_ptr<const net::HttpOperation>, const fnd::Error& error) {
        if (failure) failure(weak.lock(), error);
    };
    // Registered before the start, so a further request for the path finds it. The entry holds a
    // strong reference that stays after the transfer ends, until a new request replaces it or the
    // map is cleared.
    downloads[path] = operation;
    operation->start();
    return operation;
}

void LCDownloadManager::pauseWithOperation(const Operation& operation) {
    if (operation) operation->pause();
}

void LCDownloadManager::startDownLoadProgress(Progress progress, Success success, Failure failure) {
    // The record is tested before its address is read, so a null record takes the same failure
    // path as an empty address.
    if (!download || download->downloadUrl.empty()) {
        failLater(failure, fnd::Error{kNoAddressDomain, -1, ""});
        return;
    }
    downloadFileWithURLString(download->downloadUrl, download->fileName, std::move(progress),
                              std::move(success), std::move(failure));
}

namespace testing {
void resetDownloads() {
    // Drops the map's references without cancelling anything, so a later request for the same path
    // starts a new operation.
    registry().clear();
}
} // namespace testing

} // namespace portico
