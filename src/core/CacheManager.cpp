#include "core/CacheManager.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace portico {

namespace fs = std::filesystem;

namespace {

// Folders that cleaning keeps, relative to the folder cleaned: the cookie, preference and
// application-support folders, where this platform keeps the keychain, and the web engine's own
// data and cache folders (the engine empties those itself, CacheCleaning.h; deleting them under a
// running engine breaks it).
constexpr std::array<const char*, 6> kKept = {"Cookies",  "Preferences", "Application Support",
                                              "Keychain", "WebKit",      "Caches/WebKit"};

bool isKept(const fs::path& relative) {
    if (relative.empty()) return false;
    for (const char* kept : kKept) {
        const fs::path prefix(kept);
        auto [end, rest] = std::mismatch(prefix.begin(), prefix.end(), relative.begin(), relative.end());
        if (end == prefix.end()) return true;
    }
    return false;
}

// A folder on the way to a kept folder ("Caches" for "Caches/WebKit"): emptied, not removed.
bool holdsKept(const fs::path& relative) {
    for (const char* kept : kKept) {
        const fs::path prefix(kept);
        auto [end, rest] = std::mismatch(relative.begin(), relative.end(), prefix.begin(), prefix.end());
        if (end == relative.end() && rest != prefix.end()) return true;
    }
    return false;
}

// A folder we may touch: an existing real folder (not a link) inside the app home.
bool allowedFolder(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return fnd::isPathInside(fnd::Paths::home(), folder);
}

// Every sub-path below the folder, in walk order, without following links.
std::vector<fs::path> listSubpaths(const std::string& folder) {
    std::vector<fs::path> result;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        result.push_back(it->path().lexically_relative(folder));
    return result;
}

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool removeEntry(int parentFd, const char* name);

// Removes the folder `name` of parentFd with everything in it, never leaving it through a link.
bool removeTree(int parentFd, const char* name) {
    fnd::UniqueFd fd(openat(parentFd, name, kDirFlags));
    if (fd.get() < 0) return false;
    DIR* dir = fdopendir(fd.get());
    if (!dir) return false;
    fd.release(); // now owned by dir
    bool ok = true;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        std::string child = entry->d_name;
        if (child != "." && child != "..") names.push_back(std::move(child));
    }
    for (const auto& child : names)
        ok = removeEntry(dirfd(dir), child.c_str()) && ok;
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

bool removeEntry(int parentFd, const char* name) {
    struct stat st {};
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) return removeTree(parentFd, name);
    return unlinkat(parentFd, name, 0) == 0;
}

// Removes folder/relative, walking down from the folder one component at a time without
// following links, so nothing outside the folder can be reached.
bool removeBelow(const std::string& folder, const fs::path& relative) {
    fnd::UniqueFd current(open(folder.c_str(), kDirFlags));
    if (current.get() < 0) return false;
    std::vector<std::string> parts;
    for (const auto& part : relative)
        parts.push_back(part.string());
    if (parts.empty()) return false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == ".." || parts[i] == ".") return false;
        int next = openat(current.get(), parts[i].c_str(), kDirFlags);
        if (next < 0) return false;
        current.reset(next);
    }
    if (parts.back() == ".." || parts.back() == ".") return false;
    return removeEntry(current.get(), parts.back().c_str());
}

} // namespace

std::int64_t CacheManager::fileSizeAtPath(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

float CacheManager::folderSizeAtPath(const std::string& folderPath) {
    if (!allowedFolder(folderPath)) return 0;
    std::int64_t total = 0;
    for (const auto& relative : listSubpaths(folderPath)) {
        if (isKept(relative)) continue;
        total += fileSizeAtPath((fs::path(folderPath) / relative).string());
    }
    return static_cast<float>(static_cast<double>(total) / 1048576.0);
}

float CacheManager::sizeOfAllCache() {
    return folderSizeAtPath(fnd::Paths::library()) + folderSizeAtPath(fnd::Paths::tmp());
}

std::string CacheManager::transformedValue(const fnd::Value& value) {
    static constexpr std::array<const char*, 9> kUnits = {"B", "K", "M", "G", "T", "P", "E", "Z", "Y"};
    double x = fnd::floatValue(value);
    std::size_t unit = 0;
    while (x > 1024 && unit + 1 < kUnits.size()) {
        x /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f %s", x, kUnits[unit]);
    return text;
}

void CacheManager::cleanCache() {
    cleanPathFile(fnd::Paths::library());
    cleanPathFile(fnd::Paths::tmp());
}

void CacheManager::cleanPathFile(const std::string& folderPath) {
    if (!allowedFolder(folderPath)) {
        log::warn("cache", "not cleaning a folder outside the app home");
        return;
    }
    const std::vector<fs::path> subpaths = listSubpaths(folderPath);
    fs::path removedFolder; // the last folder removed: what lies below it went with it
    for (const auto& relative : subpaths) {
        if (isKept(relative)) {
            log::debug("cache", "不移除cookies");
            continue;
        }
        if (holdsKept(relative)) continue;
        if (!removedFolder.empty()) {
            auto [end, rest] =
                std::mismatch(removedFolder.begin(), removedFolder.end(), relative.begin(), relative.end());
            if (end == removedFolder.end() && rest != relative.end()) continue;
        }
        if (removeBelow(folderPath, relative)) {
            removedFolder = relative;
        } else {
            log::warn("cache", "移除失败:" + (fs::path(folderPath) / relative).string());
        }
    }
}

} // namespace portico
