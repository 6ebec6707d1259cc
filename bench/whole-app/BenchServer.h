// The loopback server of the whole-app bench: it serves the page of the scenario in progress at
// /bench.html, the demo site's files, and takes the reports that the pages post to /report. When a
// report arrives it notes the memory and processor time of the program being measured at that moment.
#pragma once

#include "ProcessTree.h"
#include "platform/foundation/Value.h"
#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace portico::bench {

struct Report {
    std::string name; // "load", "roundtrip", "mark", "navigation", "error"
    fnd::Value body;
    Usage all; // every process of the program
    Usage ui;  // the program's own (UI) process
};

class BenchServer {
public:
    // siteFolder: served at "/" (the demo site, for its style sheet).
    explicit BenchServer(const std::string& siteFolder);
    bool start() { return m_server.start(); }
    std::string url(const std::string& path) const { return m_server.url(path); }

    // The page served at /bench.html from now on, and the program whose memory reports note (its
    // reports so far are forgotten).
    void setScenario(std::string page);
    void setProgram(pid_t pid);
    // The next report of that name, or nothing after the time-out. An "error" report ends the wait.
    std::optional<Report> waitFor(const std::string& name, std::chrono::seconds timeout);

private:
    support::LoopbackServer m_server;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Report> m_reports;
    std::string m_page;
    std::atomic<pid_t> m_program{-1};
};

} // namespace portico::bench
