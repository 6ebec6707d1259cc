// A program the bench starts: its own process group, output to a log file, stopped (with everything
// it started) when the object goes. Main thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace portico::bench {

class Child {
public:
    // Starts argv[0] with the arguments; the output goes to logFile. pid() is -1 when it failed.
    Child(const std::vector<std::string>& argv, const std::string& logFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    // Milliseconds since the epoch just before the program was started.
    double startedAt() const { return m_startedAt; }
    // Ends the program and the processes below it: SIGTERM, then SIGKILL for what is left after a
    // few seconds.
    void stop();

private:
    pid_t m_pid = -1;
    double m_startedAt = 0;
};

// Milliseconds since the epoch.
double epochMs();

} // namespace portico::bench
