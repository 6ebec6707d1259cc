// The processes of one program (a process and all its descendants, found through /proc) and their
// memory. Linux only; any thread.
#pragma once

#include <sys/types.h>

#include <vector>

namespace portico::bench {

struct Memory {
    double pssMB = 0; // proportional set size: shared pages split between their users
    double rssMB = 0; // resident set size
};

// The process and every process below it, the process first.
std::vector<pid_t> processTree(pid_t root);

// The sum over the processes (ones that have gone meanwhile count nothing).
Memory memoryOf(const std::vector<pid_t>& processes);
Memory memoryOf(pid_t process);

} // namespace portico::bench
