// A Launcher for tests: records every request and answers from what the test set up.
// Any thread (the records are locked).
#pragma once

#include "platform/device/Launcher.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace portico::device::testing {

class FakeLauncher : public Launcher {
public:
    bool spawn(const std::vector<std::string>& argv) override;
    bool openDefault(const std::string& uri) override;
    bool hasDefaultHandler(const std::string& scheme) override;
    bool programExists(const std::string& name) override;

    // Programs that exist on the fake PATH (spawn succeeds only for them).
    void addProgram(const std::string& name);
    // Whether the desktop has default handlers and openDefault succeeds (true by default).
    void setDefaultHandlerWorks(bool works);
    // From now on only these schemes have a default handler (every scheme until this is called).
    void limitHandlersTo(std::set<std::string> schemes);
    // Adds a scheme to a limited set.
    void addHandler(const std::string& scheme);
    // The schemes hasDefaultHandler was asked about, in order.
    std::vector<std::string> askedSchemes() const;

    std::vector<std::vector<std::string>> spawned() const;
    std::vector<std::string> opened() const;

private:
    mutable std::mutex m_lock;
    std::set<std::string> m_programs;
    bool m_defaultWorks = true;
    std::optional<std::set<std::string>> m_handlers;
    std::vector<std::string> m_askedSchemes;
    std::vector<std::vector<std::string>> m_spawned;
    std::vector<std::string> m_opened;
};

// Installs a FakeLauncher for the guard's lifetime and restores the previous launcher.
class ScopedFakeLauncher {
public:
    ScopedFakeLauncher();
    ~ScopedFakeLauncher();
    FakeLauncher& operator*() { return *m_fake; }
    FakeLauncher* operator->() { return m_fake; }

private:
    FakeLauncher* m_fake;
    std::unique_ptr<Launcher> m_previous;
};

} // namespace portico::device::testing
