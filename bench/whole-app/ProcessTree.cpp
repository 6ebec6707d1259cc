/*
 * Reads /proc to find a program's processes and add up what they use. One pass over the directory
 * maps parents to children, and processTree follows that map down from the root. Processor time
 * comes from stat and memory from smaps_rollup; what cannot be read counts as zero.
 */
#include "ProcessTree.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace portico::bench {

namespace {

// The fields of /proc/PID/stat after "pid (comm)" (comm may hold spaces): state is [0], ppid [1],
// utime [11], stime [12].
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(line.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

pid_t parentOf(pid_t pid) {
    const auto fields = statFields(pid);
    return fields.size() > 1 ? static_cast<pid_t>(std::atol(fields[1].c_str())) : -1;
}

double cpuMsOf(pid_t pid) {
    const auto fields = statFields(pid);
    if (fields.size() < 13) return 0;
    // For example, 150 user and 50 system ticks at 100 ticks a second give 200 * 1000 / 100 = 2000
    // ms.
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

std::vector<pid_t> processTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            // Names that are not wholly a number, such as "self", are no processes.
            if (*end != '\0' || pid <= 0) continue;
            // A process that ended since readdir is filed under parent -1, out of reach of a real
            // root.
            children.emplace(parentOf(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    // Walks by index, because push_back may reallocate the vector. If 10 started 11 and 12, and 11
    // started 13, the result is 10, 11, 12, 13.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

Usage usageOf(pid_t process) {
    Usage usage;
    usage.cpuMs = cpuMsOf(process);
    std::ifstream in("/proc/" + std::to_string(process) + "/smaps_rollup");
    std::string key;
    double kB = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Skips the header line, whose second word is not a number.
        if (!(fields >> key >> kB)) continue;
        if (key == "Pss:") usage.pssMB = kB / 1024;
        if (key == "Rss:") usage.rssMB = kB / 1024;
        if (key == "Anonymous:") usage.anonMB = kB / 1024;
    }
    return usage;
}

Usage usageOf(const std::vector<pid_t>& processes) {
    Usage total;
    for (pid_t pid : processes) {
        const Usage one = usageOf(pid);
        total.pssMB += one.pssMB;
        // Shared pages count in full for each process here, so this sum can exceed the memory
        // really in use; the PSS sum avoids that.
        total.rssMB += one.rssMB;
        total.anonMB += one.anonMB;
        total.cpuMs += one.cpuMs;
    }
    return total;
}

} // namespace portico::bench
