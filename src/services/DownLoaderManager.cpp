/*
 * Fetches videos and pictures into a hidden file in Caches and hands them to the photo album; a
 * separate probe judges from the first bytes whether an address holds a picture. Both downloads
 * run through partialPath, HttpClient::download and a background job that saves, and their outcome
 * goes to the log, not to the caller. DownloadManagerFinish receives progress fractions, not
 * completion, and both kinds of download share it with no address to tell them apart.
 */
#include "services/DownLoaderManager.h"

#include "platform/device/MediaProbe.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace portico {
namespace {

// 67108864 bytes; a picture of exactly that size is still taken.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

// A hidden, unique file in Caches for an answer still arriving.
std::string partialPath() {
    std::string path = fnd::joinPath(fnd::Paths::caches(), ".album-download-XXXXXX");
    // mkstemp writes the unique letters into path itself. An empty result tells the callers that
    // the file could not be made.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    ::close(fd);
    ::unlink(path.c_str()); // the client writes its own temporary file and renames it here
    return path;
}

std::string lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name of a Content-Disposition header: filename*=UTF-8''... first, else filename="...".
std::optional<std::string> dispositionName(const std::string& header) {
    // Parameter names are searched in the lowered copy and values cut from the original; lowering
    // byte by byte keeps the length, so positions agree.
    const std::string low = lower(header);
    if (auto at = low.find("filename*="); at != std::string::npos) {
        // filename*=UTF-8''a%20b.mp4; size=9 gives a b.mp4. If the decoding fails, the plain form
        // below is tried.
        std::string value = header.substr(at + 10);
        value = value.substr(0, value.find(';'));
        if (auto quote = value.find("''"); quote != std::string::npos) value = value.substr(quote + 2);
        if (auto decoded = fnd::percentDecode(value)) return decoded;
    }
    if (auto at = low.find("filename="); at != std::string::npos) {
        std::string value = header.substr(at + 9);
        if (!value.empty() && value.front() == '"') {
            // The closing quote's index counts the opening one, hence the − 1: for "a.mp4" it is 6
            // and the name is 5 long. Without a closing quote the rest is taken.
            value = value.substr(1, value.find('"', 1) == std::string::npos ? std::string::npos
                                                                            : value.find('"', 1) - 1);
        } else {
            value = value.substr(0, value.find(';'));
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

DownLoaderManager& DownLoaderManager::DownloadMyManager() {
    // Not deleted, so the pointer held by the download callbacks stays valid until the process
    // ends.
    static DownLoaderManager* shared = new DownLoaderManager();
    return *shared;
}

bool DownLoaderManager::contentTypeForImageData(std::string_view bytes) {
    if (bytes.empty()) return false;
    // Where char is signed, 0x89 and 0xFF would be negative without the cast and match no case.
    switch (static_cast<unsigned char>(bytes[0])) {
    case 0x47: // GIF
    case 0x49: // TIFF, little endian
    case 0x4D: // TIFF, big endian
    case 0x89: // PNG
    case 0xFF: // JPEG
        return true;
    // RIFF also begins WAV and AVI files, so bytes 8...11 have to be compared as well; shorter
    // data is refused.
    case 0x52: // RIFF....WEBP
        return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
    default:
        return false;
    }
}

std::optional<std::string> DownLoaderManager::progressText(double written, double expected) {
    // Written this way round so that NaN is refused along with 0 and negatives.
    if (!(expected > 0)) return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%f", written / expected);
    return std::string(text);
}

std::string DownLoaderManager::suggestedFilename(const net::HttpResponse& response, const std::string& url) {
    if (auto name = dispositionName(response.header("Content-Disposition")))
        if (auto safe = fnd::safeBaseName(*name)) return *safe;
    const auto parsed = fnd::Url::parse(response.url.empty() ? url : response.url);
    if (parsed) {
        // Without a slash, npos + 1 wraps to 0 and the whole path is used. /v/My%20clip.mp4 gives
        // My clip.mp4. The safe-name check comes after decoding, because %2F would turn into a
        // slash.
        const std::string last = parsed->path.substr(parsed->path.rfind('/') + 1);
        if (auto safe = fnd::safeBaseName(fnd::percentDecode(last).value_or(last))) return *safe;
    }
    return "download";
}

void DownLoaderManager::tellProgress(float fraction) {
    auto text = progressText(fraction, 1.0);
    if (text && DownloadManagerFinish) DownloadManagerFinish(*text);
}

void DownLoaderManager::startDownloadVedioWithUrl(const std::string& url) {
    const std::string partial = partialPath();
    if (partial.empty()) return log::warn("download", "the Caches folder cannot be written");
    net::HttpClient::shared().download(
        net::HttpRequest{.url = url}, partial, [this](float fraction) { tellProgress(fraction); },
        [partial, url](std::shared_ptr<const net::HttpOperation> op) {
            if (op->error || !op->response.isSuccess() || !fnd::fileExists(partial)) {
                ::unlink(partial.c_str());
                return log::info("download", "a video download failed");
            }
            const std::string name = suggestedFilename(op->response, url);
            // The target is asked for in Caches too, beside the partial file; from the rename on,
            // the probe and the album work with this path, not the hidden one.
            const std::string target = device::PhotoAlbum::uniquePath(fnd::Paths::caches(), name);
            if (std::rename(partial.c_str(), target.c_str()) != 0) {
                ::unlink(partial.c_str());
                return log::warn("download", "a downloaded video could not be kept");
            }
            device::MediaProbe::hasVideo("file://" + target, [target, name](bool video) {
                if (!video) {
                    ::unlink(target.c_str());
                    return log::info("download", "the download holds no video");
                }
                fnd::Scheduler::main().global([target, name] {
                    auto saved = device::PhotoAlbum::saveFile(device::AlbumKind::Video, target, name);
                    // Logged on success as well, then ending in "(null)"; on failure it ends in
                    // the error's message.
                    log::info("download",
                              std::string("保存视频有问题吗") + (saved ? "(null)" : saved.error().message));
                });
            });
        });
}

void DownLoaderManager::startDownloadImageWithUrl(const std::string& url) {
    const std::string partial = partialPath();
    if (partial.empty()) return log::warn("download", "the Caches folder cannot be written");
    net::HttpClient::shared().download(
        net::HttpRequest{.url = url}, partial, [this](float fraction) { tellProgress(fraction); },
        [partial](std::shared_ptr<const net::HttpOperation> op) {
            if (op->error || !op->response.isSuccess()) {
                ::unlink(partial.c_str());
                return;
            }
            fnd::Scheduler::main().global([partial] {
                // The bytes are now in memory, so the file is removed before the checks and the
                // early returns below need no clean-up.
                auto bytes = fnd::readFile(partial);
                ::unlink(partial.c_str());
                if (!bytes || bytes->size() > kMaxPictureBytes)
                    return log::info("download", "the download holds no picture");
                // Decoded and written here, within the album's own bound: a camera's photo is far
                // larger than the pictures a page shows.
                if (auto saved = device::PhotoAlbum::savePicture(*bytes); !saved)
                    return log::info("download",
                                     "the download holds no picture to keep: " + saved.error().message);
                log::info("download", "下载图片成功");
            });
        });
}

void DownLoaderManager::saveImage(const ui::ImagePtr& image) {
    if (!image) return;
    fnd::Scheduler::main().global([image] {
        if (auto saved = device::PhotoAlbum::saveImage(*image); !saved)
            log::warn("download", "a picture could not be saved: " + saved.error().message);
    });
}

void DownLoaderManager::judgeImageWithUrl(const std::string& url, std::function<void(bool)> done) {
    net::HttpRequest request{.url = url};
    // Both ends count, so 12 bytes are asked for, just what the WEBP test needs. If a server
    // ignores the range and sends more, the check still looks at the start alone.
    request.setHeader("Range", "bytes=0-11");
    net::HttpClient::shared().send(std::move(request),
                                   [done = std::move(done)](std::shared_ptr<const net::HttpOperation> op) {
                                       const bool picture = !op->error && op->response.isSuccess() &&
                                                            contentTypeForImageData(op->response.body);
                                       // A failed request and an answer that is no picture both
                                       // give false.
                                       if (done) done(picture);
                                   });
}

} // namespace portico
