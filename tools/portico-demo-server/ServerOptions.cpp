/*
 * Turns the demo server's command line into options, checks request paths before they are joined
 * to a folder, and finds the demo folders on disk. Parsing stops at the first bad argument and
 * returns an error instead of options. The path check and the folder search report failure through
 * an empty result, so callers must test for it before use.
 */
#include "ServerOptions.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace portico::demo {

namespace fs = std::filesystem;

namespace {

fnd::Error usageError(std::string message) {
    return fnd::Error{"ServerOptions", 1, std::move(message)};
}

} // namespace

fnd::Result<ServerOptions> parseServerOptions(int argc, char** argv) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg != "--port" && arg != "--root" && arg != "--fixtures") {
            return usageError("unknown argument " + std::string(arg));
        }
        if (i + 1 >= argc) {
            return usageError(std::string(arg) + " needs a value");
        }
        // The next argument is taken as the value whatever it looks like, so "--root --port" names
        // a folder called "--port". A repeated option keeps its last value.
        std::string_view value = argv[++i];
        if (arg == "--port") {
            int port = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // Comparing end with the end of the text rejects trailing characters: "80x" parses as
            // 80 but stops at the x. Values too large for an int set ec, and 70000 fails the range
            // check.
            if (ec != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535) {
                return usageError("bad port " + std::string(value));
            }
            options.port = port;
        } else if (arg == "--root") {
            options.root = fs::path(value);
        } else {
            options.fixtures = fs::path(value);
        }
    }
    return options;
}

std::optional<std::string> safeRelativePath(const std::string& requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') {
        return std::nullopt;
    }
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest(requestPath);
    rest.remove_prefix(1);
    if (rest.empty()) {
        return std::nullopt;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" start becomes 2, the
    // size, and one more pass finds an empty segment.
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        std::string_view segment = rest.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return std::string(rest);
}

fs::path findDemoFolder(const char* argv0, const std::string& name) {
    std::vector<fs::path> starts;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        starts.push_back(self.parent_path());
    } else if (argv0 != nullptr) {
        starts.push_back(fs::absolute(argv0, ec).parent_path());
    }
    // If the working folder cannot be read this adds an empty path, which the loop below skips.
    starts.push_back(fs::current_path(ec));
    for (fs::path dir : starts) {
        while (!dir.empty()) {
            fs::path candidate = dir / "examples" / "demo" / name;
            if (fs::is_directory(candidate, ec)) {
                return candidate;
            }
            // The parent of the root path is the root itself, so without this stop the climb would
            // never end.
            if (dir == dir.root_path()) {
                break;
            }
            dir = dir.parent_path();
        }
    }
    return {};
}

} // namespace portico::demo
