// The kinds of file the application writes, as the crash-safe write test drives them. Each kind is
// one row: how the application writes a version of the file (in a writer process that the test
// kills at random moments) and how the application reads it back (in the test process).
//
// A version's content is versionText(version, size): the reader hands back the version it found
// only when the whole content is exactly that version's, so a torn, mixed or empty file reads as
// nothing. To add a kind, add a row to fileKinds() in FileKinds.cpp.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico::crashsafe {

struct KindContext {
    std::string home;   // the app home of this kind's run (Documents, Library, tmp)
    std::string server; // "http://127.0.0.1:<port>" of the test's server (a process of its own)
};

struct FileKind {
    std::string name;
    int kills = 60;
    // Writer process, once before its first write.
    std::function<void(const KindContext&)> setUp;
    // Writer process: writes the version the way the application does; false when it failed.
    std::function<bool(const KindContext&, std::uint64_t version)> write;
    // Test process: the version the application's reader finds, or nothing when the file is missing,
    // unreadable or not exactly one version's content.
    std::function<std::optional<std::uint64_t>(const KindContext&)> read;
    // Why the item may be missing after a kill although the file is whole, when that lies outside our
    // code; a kind with such a reason must say with `intact` whether the file itself is whole.
    const char* knownLoss = nullptr;
    std::function<bool(const KindContext&)> intact;
    // The file's path (leftover temporary files are counted beside it); for a kind that writes one
    // file per version, the start the names of its files share.
    std::function<std::string(const KindContext&)> path;
    // Answers this kind's downloads need from the test's server, if any (base: the server address).
    std::function<void(httplib::Server&, const std::string& base)> routes;
    // Downloads continued from what is on disk: the version of which the file holds a beginning
    // but not the whole, or nothing. A kind that has it may be found so after a kill in the middle
    // of that version, and its next writer continues that version rather than starting the next.
    std::function<std::optional<std::uint64_t>(const KindContext&)> partial;
};

const std::vector<FileKind>& fileKinds();

// "portico crash-safe version <n>;" followed by letters and digits that depend on the version, size
// bytes in all: text without blanks or line breaks, so it passes through every reader unchanged.
std::string versionText(std::uint64_t version, std::size_t size);
// The version whose versionText the text is, whole; nothing otherwise.
std::optional<std::uint64_t> versionOf(std::string_view text);

} // namespace portico::crashsafe
