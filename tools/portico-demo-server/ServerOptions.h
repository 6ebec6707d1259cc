// Command line of the demo server and the small path rules it serves by. Any thread.
#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace portico::demo {

inline constexpr const char* kServerUsage =
    "usage: portico-demo-server [--port N] [--root DIR] [--fixtures DIR]\n";
inline constexpr int kDefaultPort = 8787;

struct ServerOptions {
    int port = kDefaultPort;
    std::filesystem::path root;     // empty: the demo site found beside the source tree
    std::filesystem::path fixtures; // empty: the demo fixtures when they exist, else none
};

fnd::Result<ServerOptions> parseServerOptions(int argc, char** argv);

// A request path as a relative path inside a served folder: "/a/b.json" → "a/b.json". Empty,
// ".", ".." segments, backslashes and NUL bytes give std::nullopt.
std::optional<std::string> safeRelativePath(const std::string& requestPath);

// The folder examples/demo/<name> of the source tree that holds the program, looked for upwards
// from the program's own folder and from the working folder; empty when there is none.
std::filesystem::path findDemoFolder(const char* argv0, const std::string& name);

} // namespace portico::demo
