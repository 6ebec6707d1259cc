/*
 * Starts a program with posix_spawn in a new process group and later ends it with its descendants.
 * The constructor records the start time and the pid. The stop method, also run by the destructor,
 * lists the tree through processTree, signals it and polls /proc until it is gone or the time is
 * up.
 */
#include "Child.h"

#include "ProcessTree.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace portico::bench {

namespace {

// A zombie counts as gone: it has ended and only waits for its parent.
bool alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    // The name in brackets may itself hold ')', so the last one counts: in "42 (a) b) S 1" the
    // state S is two characters after it.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Waits until none of the processes is left (the first one is our child and is reaped).
bool waitGone(const std::vector<pid_t>& processes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!processes.empty()) ::waitpid(processes.front(), nullptr, WNOHANG);
        bool any = false;
        for (pid_t pid : processes)
            any = any || alive(pid);
        if (!any) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

double epochMs() {
    using namespace std::chrono;
    // The wall clock, because collectStartup subtracts a start time taken here from a time the
    // page reports.
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

Child::Child(const std::vector<std::string>& argv, const std::string& logFile) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Must follow the open, so that stderr copies the log's descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid, which lets stop signal the group as -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    m_startedAt = epochMs();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ) == 0) m_pid = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    stop();
}

void Child::stop() {
    if (m_pid <= 0) return;
    // Listed before any signal: once a parent dies its children get another parent, and
    // processTree would miss them. Each pid is also signalled singly, as a descendant may have
    // left the group.
    const std::vector<pid_t> tree = processTree(m_pid);
    ::kill(-m_pid, SIGTERM);
    for (pid_t pid : tree)
        ::kill(pid, SIGTERM);
    if (!waitGone(tree, std::chrono::seconds(5))) {
        for (pid_t pid : tree)
            ::kill(pid, SIGKILL);
        waitGone(tree, std::chrono::seconds(5));
    }
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace portico::bench
