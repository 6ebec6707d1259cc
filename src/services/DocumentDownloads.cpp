/*
 * Previews a document that is already on disk, or fetches it in a background job and puts it
 * there. jsSaveManyFileUrl turns the name into a path and tests it; downloadOtherPath does the
 * transfer, and its job sends progress and outcome back through Scheduler::main().async. The weak
 * pointer to the last preview is the state kept between calls.
 */
#include "services/DocumentDownloads.h"

#include "platform/device/DownloadFolder.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "services/QLPreviewController.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace portico {

namespace {

constexpr const char* kLogArea = "download";

// Six decimals: 1 of 3 bytes gives "0.333333".
std::string fractionText(double fraction) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", fraction);
    return text;
}

// Weak, so a closed preview is not kept alive from here and simply fails to lock.
std::weak_ptr<QLPreviewController>& lastPreview() {
    static std::weak_ptr<QLPreviewController> preview;
    return preview;
}

} // namespace

std::string DocumentDownloads::documentPath(const std::string& fileName) {
    const auto name = fnd::safeBaseName(fileName);
    if (!name) return "";
    return fnd::joinPath(device::downloadFolder(), *name);
}

void DocumentDownloads::jsSaveManyFileUrl(const std::string& fileUrl, const std::string& fileName,
                                          Progress progress, std::shared_ptr<ui::ViewController> presenter) {
    const std::string path = documentPath(fileName);
    if (path.empty()) {
        log::info(kLogArea, "a document name that is no file name is not used");
        return;
    }
    // The name alone decides: another address with the same file name previews the file already
    // there.
    if (fnd::fileExists(path)) {
        if (auto previous = lastPreview().lock()) previous->refreshCurrentPreviewItem();
        if (auto page = QLPreviewController::preview(path, presenter)) lastPreview() = page;
        return;
    }
    downloadOtherPath(path, fileUrl, std::move(progress));
}

void DocumentDownloads::downloadOtherPath(const std::string& path, const std::string& fileUrl,
                                          Progress progress, std::function<void(bool)> done) {
    auto finish = [done](bool ok) {
        if (done) done(ok);
    };
    const std::string url = fnd::percentEncodeKeepingEscapes(fileUrl);
    if (!fnd::isHttpUrl(url)) {
        log::info(kLogArea, "a document address that is no web address is not fetched");
        // This refusal is told before the function returns; the later outcomes arrive through the
        // main queue.
        return finish(false);
    }
    log::info(kLogArea, "文件路径＝＝＝" + path);
    fnd::Scheduler::main().global([path, url, progress, finish] {
        // Lies beside the target, so the rename stays on one file system and replaces in one step;
        // the process id keeps two processes apart.
        const std::string partial = path + ".part-" + std::to_string(::getpid());
        std::FILE* file = std::fopen(partial.c_str(), "wb");
        if (!file) {
            log::warn(kLogArea, "the download folder cannot be written");
            return fnd::Scheduler::main().async([finish] { finish(false); });
        }
        net::HttpClient::TransferControl control;
        control.cancelled = std::make_shared<std::atomic<bool>>(false);
        // −1 lets a first report of 0 bytes through; the pointer makes copies of the callback
        // share one value.
        auto lastTold = std::make_shared<std::int64_t>(-1);
        control.bytes = [progress, cancelled = control.cancelled, lastTold](std::int64_t received,
                                                                            std::int64_t expected) {
            // The expected length stops a large document early, the received count one whose
            // length is unknown or wrong. Exactly kMostBytes still passes.
            if (received > kMostBytes || expected > kMostBytes) {
                cancelled->store(true);
                return;
            }
            if (expected <= 0 || received == *lastTold) return;
            *lastTold = received;
            const std::string text =
                fractionText(static_cast<double>(received) / static_cast<double>(expected));
            fnd::Scheduler::main().async([progress, text] {
                if (progress) progress(text);
            });
        };
        const net::HttpOperation op =
            net::HttpClient::shared().performInto(net::HttpRequest{.url = url}, file, control);
        // The data is flushed to disk before the rename below gives it the final name; the &&
        // chain runs that rename only when everything before it succeeded.
        const bool written = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
        std::fclose(file);
        const bool ok = written && !op.error && op.response.isSuccess() &&
                        std::rename(partial.c_str(), path.c_str()) == 0;
        if (!ok) {
            ::unlink(partial.c_str());
            log::info(kLogArea, control.cancelled->load() ? "a document over the size limit was not kept"
                                                          : "a document download failed");
        } else {
            log::info(kLogArea, "下载完成文件路径＝＝＝" + path);
        }
        fnd::Scheduler::main().async([finish, ok] { finish(ok); });
    });
}

} // namespace portico
