#include "platform/device/PhotoAlbum.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Value.h"

#include <glib.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace portico::device {
namespace {

struct Roots {
    std::mutex mutex;
    std::string pictures, videos;
};

Roots& roots() {
    static Roots r;
    return r;
}

std::string desktopFolder(AlbumKind kind) {
    {
        auto& r = roots();
        std::lock_guard lock(r.mutex);
        const std::string& set = kind == AlbumKind::Picture ? r.pictures : r.videos;
        if (!set.empty()) return set;
    }
    if (kind == AlbumKind::Picture) return fnd::Paths::pictures();
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS);
    return special ? special : std::string(g_get_home_dir()) + "/Videos";
}

// The application's name as a folder name: its display name, else its identifier.
std::string appFolderName() {
    const auto& info = fnd::Bundle::main().infoDictionary();
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
        if (auto name = fnd::textOf(info, key))
            if (auto safe = fnd::safeBaseName(*name)) return *safe;
    return fnd::Paths::appIdentifier();
}

fnd::Error failure(const std::string& message) {
    return {"PhotoAlbum", errno, message};
}

// Links the finished temporary file under the first free name; the temporary file goes either way.
fnd::Result<std::string> publish(const std::string& folder, const std::string& temp,
                                 const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = PhotoAlbum::uniquePath(folder, name);
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return path;
        }
        if (errno != EEXIST) break; // another writer took the name meanwhile: try the next
    }
    auto error = failure("the file could not be put into the album");
    ::unlink(temp.c_str());
    return error;
}

// A new, empty hidden file in the folder, only this writer's.
std::string tempPathIn(const std::string& folder) {
    std::string path = fnd::joinPath(folder, ".saving-XXXXXX");
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

} // namespace

std::string PhotoAlbum::folder(AlbumKind kind) {
    const std::string dir = fnd::joinPath(desktopFolder(kind), appFolderName());
    (void)fnd::ensureDirectory(dir);
    return dir;
}

void PhotoAlbum::setRoots(const std::string& pictures, const std::string& videos) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    r.pictures = pictures;
    r.videos = videos;
}

std::string PhotoAlbum::uniquePath(const std::string& folder, const std::string& name) {
    const std::string safe = fnd::safeBaseName(name).value_or("file");
    const auto dot = safe.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : safe.substr(dot);
    std::string path = fnd::joinPath(folder, safe);
    for (int n = 1; fnd::fileExists(path); ++n)
        path = fnd::joinPath(folder, stem + "-" + std::to_string(n) + extension);
    return path;
}

fnd::Result<std::string> PhotoAlbum::saveFile(AlbumKind kind, const std::string& source,
                                              const std::string& name) {
    const std::string dir = folder(kind);
    const std::string temp = tempPathIn(dir);
    if (temp.empty()) return failure("the album folder cannot be written");
    std::error_code ec;
    std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        ::unlink(temp.c_str());
        return fnd::Error{"PhotoAlbum", ec.value(), "the file could not be copied: " + ec.message()};
    }
    return publish(dir, temp, name);
}

fnd::Result<std::string> PhotoAlbum::saveImage(const ui::Image& image) {
    const auto now = static_cast<std::time_t>(fnd::Scheduler::main().wallTime());
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string dir = folder(AlbumKind::Picture);
    const std::string temp = tempPathIn(dir);
    if (temp.empty()) return failure("the album folder cannot be written");
    if (!image.writePNG(temp)) {
        ::unlink(temp.c_str());
        return failure("the picture could not be written");
    }
    return publish(dir, temp, std::string("IMG-") + stamp + ".png");
}

} // namespace portico::device
