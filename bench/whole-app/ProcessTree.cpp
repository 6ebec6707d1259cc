#include "ProcessTree.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace portico::bench {

namespace {

// The parent of a process from /proc/PID/stat ("pid (comm) state ppid ..."; comm may hold spaces).
pid_t parentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

} // namespace

std::vector<pid_t> processTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid <= 0) continue;
            children.emplace(parentOf(static_cast<pid_t>(pid)), static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

Memory memoryOf(pid_t process) {
    Memory memory;
    std::ifstream in("/proc/" + std::to_string(process) + "/smaps_rollup");
    std::string key;
    double kB = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> kB)) continue;
        if (key == "Pss:") memory.pssMB = kB / 1024;
        if (key == "Rss:") memory.rssMB = kB / 1024;
    }
    return memory;
}

Memory memoryOf(const std::vector<pid_t>& processes) {
    Memory total;
    for (pid_t pid : processes) {
        const Memory one = memoryOf(pid);
        total.pssMB += one.pssMB;
        total.rssMB += one.rssMB;
    }
    return total;
}

} // namespace portico::bench
