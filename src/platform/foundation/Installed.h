// The one installed implementation of a service interface (the scheduler, the launcher, the network
// monitor): the real one is made on first use, and a test may install another in its place. Any
// thread.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace portico::fnd {

template <typename Service> class Installed {
public:
    using Factory = std::unique_ptr<Service> (*)();

    explicit Installed(Factory makeDefault) : m_makeDefault(makeDefault) {}

    // The installed service; the default one when none is.
    Service& get() {
        std::lock_guard lock(m_lock);
        if (!m_current) m_current = m_makeDefault();
        return *m_current;
    }

    // Replaces the installed service (nullptr: the default again on next use); returns the previous
    // one, nullptr when the default was never made.
    std::unique_ptr<Service> install(std::unique_ptr<Service> service) {
        std::lock_guard lock(m_lock);
        std::swap(m_current, service);
        return service;
    }

private:
    Factory m_makeDefault;
    std::mutex m_lock;
    std::unique_ptr<Service> m_current;
};

} // namespace portico::fnd
