// Crash-safe writes: for every kind of file the application writes (FileKinds.cpp), a writer process
// writes one version after another the way the application does, and this program kills it with
// SIGKILL at a random moment, a few dozen times per kind within a bound of time. After each kill a reader
// process — the application starting afresh — must find exactly the last version the writer finished or the
// one it was writing: never a torn, mixed, empty or missing file. A download continued from the size
// on disk may also hold the first bytes of the one it was writing; the next writer then continues it.
//
//   crash_safe_writes [KIND...]   the test of every kind, or of those named; one line per kind;
//                                 exit status 0 when no file was ever found corrupt or unreadable
//
// Writers and readers are forked from this program while it is still a single thread that has run
// none of the application, so each starts as fresh as a new process without paying for loading the
// libraries again. Writers run in their own process group and are killed with everything they
// started (the web engine's network process included). The HTTP server the downloads need runs in a
// process of its own.
#include "FileKind.h"

#include "platform/foundation/Paths.h"
#include "platform/net/testing/FakeReachability.h"
#include "support/LoopbackServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

using namespace portico;
using namespace portico::crashsafe;
using Clock = std::chrono::steady_clock;

namespace {

void send(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size()); // one small write: never split
}

// Runs `body` in a forked process (its own process group) whose output goes to a pipe; returns the
// process and the reading end.
template <typename Body> std::pair<pid_t, int> forkWithPipe(Body body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, -1};
    std::fflush(nullptr); // or the child would print what this process has buffered once more
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(fds[0]);
        const int status = body(fds[1]);
        std::fflush(nullptr);
        ::_exit(status); // nothing of the test's own state is torn down in a child
    }
    ::setpgid(pid, pid);
    ::close(fds[1]);
    return {pid, fds[0]};
}

// --- The writer: "R" when ready, "S n" before writing version n, "C n us" after it -------------

int runWriter(const FileKind& kind, const KindContext& context, int fd, std::uint64_t first,
              std::optional<std::uint64_t> last) {
    fnd::Paths::setHome(context.home);
    net::Reachability::install(std::make_unique<net::testing::FakeReachability>());
    if (kind.setUp) kind.setUp(context);
    send(fd, "R");
    for (std::uint64_t version = first; !last || version <= *last; ++version) {
        send(fd, "S " + std::to_string(version));
        const auto start = Clock::now();
        if (!kind.write(context, version)) {
            std::fprintf(stderr, "crash_safe_writes: %s: writing version %llu failed\n", kind.name.c_str(),
                         static_cast<unsigned long long>(version));
            return 1;
        }
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        send(fd, "C " + std::to_string(version) + " " + std::to_string(micros.count()));
    }
    return 0;
}

struct Writer {
    pid_t pid = -1;
    int fd = -1;         // the reading end of the writer's reports
    std::string pending; // a report not yet ended by a line break
    bool ready = false;
    std::optional<std::uint64_t> started, completed;
    std::vector<std::uint64_t> writeMicros; // of each finished write

    // Reads the reports that have arrived, waiting at most `wait` for the first.
    void take(std::chrono::milliseconds wait) {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (auto cut = pending.find('\n'); cut != std::string::npos; cut = pending.find('\n')) {
                std::istringstream line(pending.substr(0, cut));
                pending.erase(0, cut + 1);
                char what = 0;
                std::uint64_t version = 0, micros = 0;
                line >> what >> version >> micros;
                ready = ready || what == 'R';
                if (what == 'S') started = version;
                if (what == 'C') {
                    completed = version;
                    writeMicros.push_back(micros);
                }
            }
            wait = std::chrono::milliseconds(0);
        }
    }

    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        take(std::chrono::milliseconds(0));
        ::close(fd);
        return status;
    }
};

Writer startWriter(const FileKind& kind, const KindContext& context, std::uint64_t first,
                   std::optional<std::uint64_t> last) {
    auto [pid, fd] = forkWithPipe([&](int out) { return runWriter(kind, context, out, first, last); });
    return Writer{.pid = pid, .fd = fd};
}

// --- The reader: the application starting afresh and reading the file -----------------------

// A version, or nothing when the reader finds no whole version or fails; `missing` when the file
// is whole but the item is not in it (only kinds with a known loss say so); `partial` when the file
// holds the beginning of the version (only downloads continued from the size on disk say so).
struct Found {
    std::optional<std::uint64_t> version;
    bool missing = false;
    bool partial = false;
};

Found readAfresh(const FileKind& kind, const KindContext& context) {
    auto [pid, fd] = forkWithPipe([&](int out) {
        fnd::Paths::setHome(context.home);
        if (auto found = kind.read(context))
            send(out, std::to_string(*found));
        else if (auto begun = kind.partial ? kind.partial(context) : std::nullopt)
            send(out, "partial " + std::to_string(*begun));
        else
            send(out, kind.knownLoss && kind.intact(context) ? "missing" : "none");
        return 0;
    });
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty() || answer == "none\n") return {};
    if (answer == "missing\n") return {.missing = true};
    if (answer.starts_with("partial ")) return {.version = std::stoull(answer.substr(8)), .partial = true};
    return {.version = std::stoull(answer)};
}

// --- The test ------------------------------------------------------------------------------

struct Tally {
    int kills = 0;
    int duringWrite = 0; // killed between "S" and "C"
    int sawNew = 0;      // the reader found the version being written at the kill
    int corrupt = 0;     // unreadable, torn, or neither the old nor the new version
    int lost = 0;        // the file whole but the item gone, for a reason outside our code
    int continued = 0;   // the file held a version's beginning, and the next writer continued it
    int leftovers = 0;   // temporary files left beside the file at the end
    double writeMs = 0;
};

// Temporary files a killed writer left beside the file ("." + name + "...", name + "...part...").
int countLeftovers(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string base = file.filename().string();
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const bool part = name.starts_with(base) && name.find(".part") != std::string::npos;
        if (name != base && (name.starts_with("." + base) || name.starts_with(base + ".") || part)) ++count;
    }
    return count;
}

Tally runKind(const FileKind& kind, const std::string& server, const std::filesystem::path& root,
              std::mt19937& random) {
    Tally tally;
    const KindContext context{(root / kind.name).string(), server};
    std::filesystem::create_directories(context.home);

    // Three versions written whole first; the time one write takes sets how long the kills are
    // spread over, so that they land before, in and after writes alike.
    Writer first = startWriter(kind, context, 1, 3);
    const bool written = first.wait() == 0 && first.writeMicros.size() == 3;
    std::uint64_t onDisk = 3;
    if (!written || readAfresh(kind, context).version != onDisk) {
        std::printf("%-18s the first versions could not be written and read back\n", kind.name.c_str());
        tally.corrupt = 1;
        return tally;
    }
    std::sort(first.writeMicros.begin(), first.writeMicros.end());
    tally.writeMs = static_cast<double>(first.writeMicros[1]) / 1000.0;
    std::uniform_int_distribution<int> moment(0, std::max(2000, static_cast<int>(tally.writeMs * 2500)));

    std::uint64_t next = onDisk + 1;
    std::uint64_t unfinished = 0; // the version whose beginning is on disk (versions start at 1)
    // A bound per kind keeps the whole run within a few minutes on a slow machine.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < kind.kills && Clock::now() < deadline; ++i) {
        Writer writer = startWriter(kind, context, next, std::nullopt);
        const auto readyBy = Clock::now() + std::chrono::seconds(30);
        while (!writer.ready && Clock::now() < readyBy)
            writer.take(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(-writer.pid, SIGKILL);
        writer.wait();
        ++tally.kills;

        const bool writing = writer.started && writer.started != writer.completed;
        tally.duringWrite += writing;
        next = writer.started.value_or(next - 1) + 1;
        std::vector<std::uint64_t> allowed = {writer.completed.value_or(onDisk)};
        if (writing) allowed.push_back(*writer.started);
        const Found read = readAfresh(kind, context);
        if (read.partial && (read.version == unfinished || (writing && read.version == writer.started))) {
            ++tally.continued;
            unfinished = next = *read.version;
            continue;
        }
        if (read.missing) {
            ++tally.lost; // the file is whole; the kind's known loss says why the item is not
            onDisk = 0;
            continue;
        }
        if (read.partial || !read.version ||
            std::find(allowed.begin(), allowed.end(), *read.version) == allowed.end()) {
            ++tally.corrupt;
            const std::string what = !read.version  ? "nothing readable"
                                     : read.partial ? "a beginning of " + std::to_string(*read.version)
                                                    : std::to_string(*read.version);
            std::printf("%-18s kill %d: found %s, expected %llu%s\n", kind.name.c_str(), tally.kills,
                        what.c_str(), static_cast<unsigned long long>(allowed[0]),
                        writing ? (" or " + std::to_string(allowed[1])).c_str() : "");
            break;
        }
        tally.sawNew += writing && *read.version == *writer.started;
        onDisk = *read.version;
        unfinished = 0;
    }
    // A beginning left by the last kill must be continued to the whole version.
    if (unfinished != 0 && tally.corrupt == 0) {
        Writer last = startWriter(kind, context, unfinished, unfinished);
        if (last.wait() != 0 || readAfresh(kind, context).version != unfinished) {
            ++tally.corrupt;
            std::printf("%-18s version %llu was not continued to its whole\n", kind.name.c_str(),
                        static_cast<unsigned long long>(unfinished));
        }
    }
    fnd::Paths::setHome(context.home);
    tally.leftovers = countLeftovers(kind.path(context));
    return tally;
}

// The test's HTTP server in a process of its own, so that this one stays a single thread. Returns
// its address; it stops when `stop` (the writing end of its pipe) is closed.
std::string startServer(int& stop) {
    int control[2];
    if (::pipe2(control, O_CLOEXEC) != 0) return {};
    auto [pid, fd] = forkWithPipe([&](int out) {
        ::close(control[1]);
        support::LoopbackServer server;
        if (!server.start()) return 1;
        // Routes after the start: answers name the server's address, port included.
        for (const auto& kind : fileKinds())
            if (kind.routes) kind.routes(server.server(), server.url(""));
        send(out, server.url(""));
        char byte;
        while (::read(control[0], &byte, 1) > 0) {
        }
        return 0;
    });
    ::close(control[0]);
    stop = control[1];
    std::string address;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        address += c;
    ::close(fd);
    (void)pid; // ends on its own once `stop` closes; reaped at exit
    return address;
}

int runTest(const std::vector<std::string>& only) {
    int stopServer = -1;
    const std::string server = startServer(stopServer);
    if (server.empty()) {
        std::fprintf(stderr, "crash_safe_writes: the test server did not start\n");
        return 1;
    }
    char pattern[] = "/tmp/portico-crash-safe-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern);
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::printf("crash-safe writes (seed %u)\n", seed);
    int corrupt = 0, kills = 0;
    const auto start = Clock::now();
    for (const auto& kind : fileKinds()) {
        if (!only.empty() && std::find(only.begin(), only.end(), kind.name) == only.end()) continue;
        const Tally t = runKind(kind, server, root, random);
        std::printf("%-18s kills %3d, %3d during a write (%3d found the new version), corrupt or unreadable "
                    "%d, temporary files left %d, one write %.1f ms\n",
                    kind.name.c_str(), t.kills, t.duringWrite, t.sawNew, t.corrupt, t.leftovers, t.writeMs);
        if (t.lost > 0) std::printf("%-18s item lost %d times: %s\n", "", t.lost, kind.knownLoss);
        if (kind.partial) std::printf("%-18s a beginning found and continued %d times\n", "", t.continued);
        std::fflush(stdout);
        corrupt += t.corrupt;
        kills += t.kills;
    }
    ::close(stopServer);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::printf("crash-safe writes: %d kills, %d corrupt or unreadable, %.0f s\n", kills, corrupt,
                std::chrono::duration<double>(Clock::now() - start).count());
    return corrupt == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return runTest(std::vector<std::string>(argv + 1, argv + argc));
}
