/*
 * Starts a private dbus-daemon, learns its address through a pipe and stops it again.
 */
#include "helpers/TestDaemon.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace portico::testing {

// Runs in the child before the daemon's program replaces it; the setting survives that exec.
void endWithTestProgram(gpointer) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void stopTestDaemon(GPid pid) {
    // The pid stays 0 when nothing started, and kill with 0 would signal the test's whole process
    // group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    g_spawn_close_pid(pid);
}

PrivateMessageBus::PrivateMessageBus() {
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, kTestDaemonFlags,
                                  endWithTestProgram, nullptr, &m_daemon, nullptr, &out, nullptr, nullptr))
        return;
    // The daemon prints its address once it listens; a daemon that fails closes the pipe instead.
    std::string line;
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n')
        line += c;
    close(out);
    m_address = line;
}

PrivateMessageBus::~PrivateMessageBus() {
    stopTestDaemon(m_daemon);
}

} // namespace portico::testing
