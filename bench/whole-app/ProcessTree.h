// The processes of one program (a process and all its descendants, found through /proc), their
// memory and the processor time they have used. Linux only; any thread.
#pragma once

#include <sys/types.h>

#include <vector>

namespace portico::bench {

struct Usage {
    double pssMB = 0;  // proportional set size: shared pages split between their users
    double rssMB = 0;  // resident set size
    double anonMB = 0; // anonymous memory (heap, stacks, private mappings): what the program made
    double cpuMs = 0;  // processor time used so far (user and system)
};

// The process and every process below it, the process first.
std::vector<pid_t> processTree(pid_t root);

// The sum over the processes (ones that have gone meanwhile count nothing).
Usage usageOf(const std::vector<pid_t>& processes);
Usage usageOf(pid_t process);

} // namespace portico::bench
