// How tests start their own daemons (a sound server): never holding the test
// program's output, which ctest reads to its end, and never outliving the test program, even when it
// ends without running its destructors.
#pragma once

#include <glib.h>
#include <sys/prctl.h>

#include <csignal>

namespace portico::testing {

inline constexpr GSpawnFlags kTestDaemonFlags =
    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);

// The child setup that ends the daemon with the test program.
inline void endWithTestProgram(gpointer) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace portico::testing
