/*
 * Saves pictures and videos into the application's own folder inside the desktop's picture or
 * video folder. Each save writes a hidden temporary file there first, then links it under a free
 * name, so a file does not appear under its final name half written. Pictures given as bytes are
 * decoded within a pixel limit and written anew as PNG; files are copied as they are. The root
 * folders can be replaced, and a mutex guards them.
 */
#include "platform/device/PhotoAlbum.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Value.h"

#include "platform/foundation/Log.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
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
        // The reference is used only under the lock; the return copies the string before the lock
        // is released. An empty root means the desktop's own folder.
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
    // A name that is missing, or that safeBaseName turns down, passes the choice on to the next
    // key.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
        if (auto name = fnd::textOf(info, key))
            if (auto safe = fnd::safeBaseName(*name)) return *safe;
    return fnd::Paths::appIdentifier();
}

// Reads errno, so it must be called right after the failing call, before another one can change
// it.
fnd::Error failure(const std::string& message) {
    return {"PhotoAlbum", errno, message};
}

// Links the finished temporary file under the first free name; the temporary file goes either way.
fnd::Result<std::string> publish(const std::string& folder, const std::string& temp,
                                 const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = PhotoAlbum::uniquePath(folder, name);
        // link fails with EEXIST when the name is taken, where a rename would replace the other
        // file. That closes the gap between uniquePath's check and the naming.
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return path;
        }
        if (errno != EEXIST) break; // another writer took the name meanwhile: try the next
    }
    // Built before the unlink, which could overwrite errno.
    auto error = failure("the file could not be put into the album");
    ::unlink(temp.c_str());
    return error;
}

// A new, empty hidden file in the folder, only this writer's.
std::string tempPathIn(const std::string& folder) {
    // The temporary file lies in the album folder itself because a hard link cannot cross file
    // systems.
    std::string path = fnd::joinPath(folder, ".saving-XXXXXX");
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

// The still picture in the bytes (an animation's first frame); nullptr when there is none or it has
// more than mostPixels pixels, refused from its header before its pixels are decoded.
GdkPixbuf* decodeWithin(const std::string& bytes, std::int64_t mostPixels) {
    if (bytes.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    struct Bound {
        std::int64_t mostPixels;
        bool refused = false;
    } bound{mostPixels};
    g_signal_connect(loader, "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader* l, int width, int height, gpointer data) {
                         auto* b = static_cast<Bound*>(data);
                         // Multiplied in 64 bits: 50000x50000 is 2500000000, more than a 32-bit
                         // int holds.
                         if (static_cast<std::int64_t>(width) * height <= b->mostPixels) return;
                         log::warn("album", "refused a picture of " + std::to_string(width) + "x" +
                                                std::to_string(height) + " pixels");
                         b->refused = true;
                         gdk_pixbuf_loader_set_size(l, 0, 0); // stops the loader before it decodes
                     }),
                     &bound);
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    // Closed even after a failed write, since a loader must be closed before its last reference
    // goes. Closing also reports data that ended too early.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* picture = written && closed && !bound.refused ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns the picture, so a reference is taken before the loader is released. The
    // caller must release it.
    if (picture) g_object_ref(picture);
    g_object_unref(loader);
    return picture;
}

} // namespace

// Writes a PNG through `write` into a hidden file of the picture album, then names it after the time.
fnd::Result<std::string> PhotoAlbum::savePng(const std::function<bool(const std::string& temp)>& write) {
    const auto now = static_cast<std::time_t>(fnd::Scheduler::main().wallTime());
    char stamp[32];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string dir = folder(AlbumKind::Picture);
    const std::string temp = tempPathIn(dir);
    if (temp.empty()) return failure("the album folder cannot be written");
    if (!write(temp)) {
        ::unlink(temp.c_str());
        return failure("the picture could not be written");
    }
    // Two pictures saved within the same second share a stamp; publish then gives the second one
    // the suffix -1.
    return publish(dir, temp, std::string("IMG-") + stamp + ".png");
}

std::string PhotoAlbum::folder(AlbumKind kind) {
    // A folder that cannot be made is not reported here; the saving methods notice it when
    // tempPathIn returns an empty path.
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
    // Only the last dot splits off an extension, and a leading dot does not count: when taken,
    // "a.tar.gz" becomes "a.tar-1.gz" and ".notes" becomes ".notes-1".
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
    // Overwriting must be allowed because mkstemp has already created the empty target.
    std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        ::unlink(temp.c_str());
        return fnd::Error{"PhotoAlbum", ec.value(), "the file could not be copied: " + ec.message()};
    }
    return publish(dir, temp, name);
}

fnd::Result<std::string> PhotoAlbum::saveImage(const ui::Image& image) {
    return savePng([&image](const std::string& temp) { return image.writePNG(temp); });
}

fnd::Result<std::string> PhotoAlbum::savePicture(const std::string& bytes) {
    // Decoded before any file is made, so refused bytes leave nothing in the album.
    GdkPixbuf* picture = decodeWithin(bytes, kMostPicturePixels);
    if (!picture) return fnd::Error{"PhotoAlbum", 0, "no picture, or one of more pixels than an album keeps"};
    auto saved = savePng([picture](const std::string& temp) {
        return gdk_pixbuf_save(picture, temp.c_str(), "png", nullptr, nullptr) != FALSE;
    });
    // savePng has finished with the callback by the time it returns, so the picture it borrowed
    // can be released on success and failure alike.
    g_object_unref(picture);
    return saved;
}

} // namespace portico::device
