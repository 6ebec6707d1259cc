// A reachability monitor that tests set by hand. setStatus() notifies observers through the main
// queue, like the system monitor. Any thread.
#pragma once

#include "platform/net/Reachability.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace portico::net::testing {

class FakeReachability : public Reachability {
public:
    explicit FakeReachability(NetworkStatus status = NetworkStatus::ReachableViaWiFi);

    NetworkStatus currentReachabilityStatus() const override;
    ObserverId addObserver(Observer observer) override;
    void removeObserver(ObserverId id) override;

    std::string radioAccessTechnology() const override;

    void setStatus(NetworkStatus status);
    // The radio technology of the cellular connection (set before the status that announces it).
    void setRadioAccessTechnology(std::string technology);
    // How many times currentReachabilityStatus() was asked.
    int queries() const;

private:
    mutable std::mutex m_mutex;
    NetworkStatus m_status;
    std::string m_technology;
    mutable int m_queries = 0;
    ObserverId m_nextId = 1;
    std::map<ObserverId, std::shared_ptr<Observer>> m_observers;
};

// Installs a FakeReachability for the lifetime of the guard and restores the previous monitor.
class ScopedFakeReachability {
public:
    explicit ScopedFakeReachability(NetworkStatus status = NetworkStatus::ReachableViaWiFi);
    ~ScopedFakeReachability();
    FakeReachability& operator*() { return *m_fake; }
    FakeReachability* operator->() { return m_fake; }

private:
    FakeReachability* m_fake;
    std::unique_ptr<Reachability> m_previous;
};

} // namespace portico::net::testing
