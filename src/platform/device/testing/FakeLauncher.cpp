/*
 * Answers launch requests from sets of program names and schemes, and keeps those it accepted for
 * the test to read back. Setup, requests and readers take the same mutex, and the readers return
 * copies, so records can be inspected while other threads go on launching. The guard at the end
 * puts the fake in place of the current launcher and restores that one afterwards.
 */
#include "platform/device/testing/FakeLauncher.h"

namespace portico::device::testing {

bool FakeLauncher::spawn(const std::vector<std::string>& argv) {
    std::lock_guard lock(m_lock);
    // An empty argv is ruled out before front(), which is undefined on an empty vector; a refused
    // launch leaves no record.
    if (argv.empty() || !m_programs.count(argv.front())) return false;
    m_spawned.push_back(argv);
    return true;
}

bool FakeLauncher::openDefault(const std::string& uri) {
    std::lock_guard lock(m_lock);
    if (!m_defaultWorks || uri.empty()) return false;
    m_opened.push_back(uri);
    return true;
}

bool FakeLauncher::hasDefaultHandler(const std::string& scheme) {
    std::lock_guard lock(m_lock);
    // Recorded before the answer is worked out, so refused and empty schemes show up in
    // askedSchemes() too.
    m_askedSchemes.push_back(scheme);
    if (m_handlers && !m_handlers->count(scheme)) return false;
    return m_defaultWorks && !scheme.empty();
}

bool FakeLauncher::programExists(const std::string& name) {
    std::lock_guard lock(m_lock);
    return m_programs.count(name) > 0;
}

void FakeLauncher::limitHandlersTo(std::set<std::string> schemes) {
    std::lock_guard lock(m_lock);
    m_handlers = std::move(schemes);
}

void FakeLauncher::addHandler(const std::string& scheme) {
    std::lock_guard lock(m_lock);
    // Creating the set ends the unlimited state: with no earlier limit, addHandler("mailto")
    // leaves mailto as the one scheme with a handler.
    if (!m_handlers) m_handlers.emplace();
    m_handlers->insert(scheme);
}

std::vector<std::string> FakeLauncher::askedSchemes() const {
    std::lock_guard lock(m_lock);
    return m_askedSchemes;
}

void FakeLauncher::addProgram(const std::string& name) {
    std::lock_guard lock(m_lock);
    m_programs.insert(name);
}

void FakeLauncher::setDefaultHandlerWorks(bool works) {
    std::lock_guard lock(m_lock);
    m_defaultWorks = works;
}

std::vector<std::vector<std::string>> FakeLauncher::spawned() const {
    std::lock_guard lock(m_lock);
    return m_spawned;
}

std::vector<std::string> FakeLauncher::opened() const {
    std::lock_guard lock(m_lock);
    return m_opened;
}

ScopedFakeLauncher::ScopedFakeLauncher() {
    auto fake = std::make_unique<FakeLauncher>();
    m_fake = fake.get();
    m_previous = Launcher::install(std::move(fake));
}

ScopedFakeLauncher::~ScopedFakeLauncher() {
    Launcher::install(std::move(m_previous));
}

} // namespace portico::device::testing
