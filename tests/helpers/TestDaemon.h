// How tests start their own daemons (a private message bus, a sound server): never holding the test
// program's output, which ctest reads to its end, and never outliving the test program, even when it
// ends without running its destructors (a crash).
#pragma once

#include <glib.h>

#include <string>

namespace portico::testing {

// The daemon is the test program's own child (not reaped by GLib through a short-lived middle
// process, whose end would count as the parent's death), reads nothing and writes no errors.
inline constexpr GSpawnFlags kTestDaemonFlags =
    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                G_SPAWN_DO_NOT_REAP_CHILD);

// The child setup that ends the daemon with the test program.
void endWithTestProgram(gpointer);

// Ends a daemon started with the flags above and reaps it.
void stopTestDaemon(GPid pid);

// A dbus-daemon of the test's own on a fresh address. Programs it starts on demand (the
// accessibility bus) inherit its quiet output.
class PrivateMessageBus {
public:
    PrivateMessageBus();
    ~PrivateMessageBus();
    PrivateMessageBus(const PrivateMessageBus&) = delete;
    PrivateMessageBus& operator=(const PrivateMessageBus&) = delete;

    // Empty when no dbus-daemon started.
    const std::string& address() const { return m_address; }

private:
    GPid m_daemon = 0;
    std::string m_address;
};

} // namespace portico::testing
