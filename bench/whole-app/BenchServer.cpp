/*
 * Hands the page under test to the measured program and passes its posted reports back to the
 * bench. The handlers queue reports under m_lock and signal m_arrived; waitFor takes them off.
 * Call setScenario before the program starts, and setProgram once its pid is known.
 */
#include "BenchServer.h"

#include <algorithm>

namespace portico::bench {

BenchServer::BenchServer(const std::string& siteFolder) {
    auto& server = m_server.server();
    server.Get("/bench.html", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(m_lock);
        // Successive scenarios share this address, so a cached copy could show an earlier page.
        res.set_header("Cache-Control", "no-store");
        res.set_content(m_page, "text/html; charset=utf-8");
    });
    server.Post("/report", [this](const httplib::Request& req, httplib::Response& res) {
        Report report;
        report.name = req.get_param_value("name");
        report.body = fnd::Value::parse(req.body, nullptr, false);
        // Measured before taking the lock, so that walking /proc does not hold up waitFor. With no
        // program set, the usage stays zero.
        if (const pid_t program = m_program.load(); program > 0) {
            report.ui = usageOf(program);
            report.all = usageOf(processTree(program));
        }
        {
            std::lock_guard lock(m_lock);
            m_reports.push_back(std::move(report));
        }
        m_arrived.notify_all();
        res.set_content("{}", "application/json");
    });
    m_server.mount("/", siteFolder);
}

void BenchServer::setScenario(std::string page) {
    std::lock_guard lock(m_lock);
    m_page = std::move(page);
    m_reports.clear();
}

void BenchServer::setProgram(pid_t pid) {
    m_program = pid;
}

// The predicate takes the first match off the queue and leaves other names for later calls. An
// "error" is consumed too, but found stays empty.
std::optional<Report> BenchServer::waitFor(const std::string& name, std::chrono::seconds timeout) {
    std::unique_lock lock(m_lock);
    std::optional<Report> found;
    m_arrived.wait_for(lock, timeout, [&] {
        auto it = std::find_if(m_reports.begin(), m_reports.end(),
                               [&](const Report& r) { return r.name == name || r.name == "error"; });
        if (it == m_reports.end()) return false;
        if (it->name == name) found = std::move(*it);
        m_reports.erase(it);
        return true;
    });
    return found;
}

} // namespace portico::bench
