/*
 * Wraps the POSIX file calls and turns their failures into errors that carry the errno value and
 * the path. Writing goes through a temporary file beside the target, which takes the target's name
 * only after its bytes are synced. Containment is decided on paths resolved by realpath(), with a
 * separate route for a path that does not resolve. Both the writer and that route find the folder
 * through parentOf().
 */
#include "platform/foundation/Files.h"

#include "platform/foundation/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace portico::fnd {

namespace {

Error fileError(const std::string& what, const std::string& path, int err) {
    return Error{"file", err, what + " " + path + ": " + std::strerror(err)};
}

std::optional<std::string> realPath(const std::string& path) {
    // With a null buffer realpath() allocates the result itself, so it must be released with
    // free() once copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Works on the text alone: "a/b" gives "a", "/x" gives "/", "x" gives "." and "a/b/" gives "a/b".
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    // Leading slashes go only when there is a folder: "a" and "/b" give "a/b", but an empty folder
    // leaves "/b" absolute.
    while (!name.empty() && name.front() == '/' && !out.empty())
        name.remove_prefix(1);
    out.append(name);
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st;
    // stat() follows links, so a folder counts as existing and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<std::string> readFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fileError("cannot open", path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fileError("cannot stat", path, errno);
    // Opening a folder read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) return fileError("cannot read", path, EISDIR);
    std::string out;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // grows, or reports size 0 as those in /proc do, is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fileError("cannot read", path, errno);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

Status writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string folder = parentOf(path);
    std::string base =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // A path ending in "/" names no file.
    if (base.empty()) return fileError("cannot write", path, EISDIR);
    // For "a/b.txt" the pattern is "a/.b.txt.XXXXXX". It must be in the target's folder because
    // rename() cannot cross file systems.
    std::string pattern = joinPath(folder, "." + base + ".XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) return fileError("cannot create a temporary file for", path, errno);
    std::string temp(name.data());
    auto fail = [&](const char* what) {
        // Saved first, since unlink() may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        return Status(fileError(what, path, err));
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        // write() may take fewer bytes than asked, so the loop carries on from where it stopped.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkostemp() creates the file as 0600; fchmod() sets the wanted mode exactly, without the
    // umask.
    if (::fchmod(fd.get(), mode) != 0) return fail("cannot set the mode of");
    // Must come before the rename, or a crash could leave the final name pointing at content that
    // never reached the disk.
    if (::fsync(fd.get()) != 0) return fail("cannot sync");
    // release() gives up ownership first, so the destructor does not close the same descriptor
    // again.
    if (::close(fd.release()) != 0) return fail("cannot close");
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename into");
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get()); // the rename itself survives a crash
    return Ok{};
}

std::optional<std::string> safeBaseName(std::string_view name) {
    auto cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name.empty() || name.front() == '.' || name.size() > 255) return std::nullopt;
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

bool isPathInside(const std::string& folder, const std::string& path) {
    auto root = realPath(folder);
    if (!root) return false;
    auto resolved = realPath(path);
    if (!resolved) {
        // Not there yet: its parent must resolve inside, and its own name must be a plain one.
        auto cut = path.find_last_of('/');
        std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
        if (last.empty() || last == "." || last == "..") return false;
        struct stat st;
        // realpath() failed although an entry is there. Judging it by its parent would accept a
        // link whose target may lie outside.
        if (::lstat(path.c_str(), &st) == 0) return false; // a dangling symbolic link
        auto parent = realPath(parentOf(path));
        if (!parent) return false;
        resolved = joinPath(*parent, last);
    }
    if (*resolved == *root) return true;
    // The closing slash keeps "/data/app2" from passing as inside "/data/app". The root folder
    // already ends in one, and "//" would match nothing.
    std::string prefix = *root == "/" ? "/" : *root + "/";
    return resolved->compare(0, prefix.size(), prefix) == 0;
}

Status ensureDirectory(const std::string& path, mode_t mode) {
    if (path.empty()) return Status(fileError("cannot create folder", path, ENOENT));
    if (isDirectory(path)) return Ok{};
    std::string parent = parentOf(path);
    // Recursion works up to the nearest existing folder; each parent is shorter than its path, and
    // "." and "/" end it.
    if (parent != path && parent != "." && parent != "/" && !isDirectory(parent)) {
        auto made = ensureDirectory(parent, mode);
        if (!made) return made;
    }
    // EEXIST is fine when a folder is there now: another thread may have made it, or, for "a/b/",
    // the recursive call has just made "a/b".
    if (::mkdir(path.c_str(), mode) != 0 && !(errno == EEXIST && isDirectory(path)))
        return Status(fileError("cannot create folder", path, errno));
    return Ok{};
}

} // namespace portico::fnd
