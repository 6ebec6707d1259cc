/*
 * Stands in for the system monitor with a status set by hand, notifying observers through the main
 * queue as the real one does. The scoped helper installs such a fake and puts the previous monitor
 * back when it ends.
 */
#include "platform/net/testing/FakeReachability.h"

#include "platform/foundation/Scheduler.h"

#include <vector>

namespace portico::net::testing {

FakeReachability::FakeReachability(NetworkStatus status) : m_status(status) {}

NetworkStatus FakeReachability::currentReachabilityStatus() const {
    std::lock_guard lock(m_mutex);
    // Counts calls to isReachable() as well, since that goes through this method.
    ++m_queries;
    return m_status;
}

Reachability::ObserverId FakeReachability::addObserver(Observer observer) {
    std::lock_guard lock(m_mutex);
    ObserverId id = m_nextId++;
    m_observers[id] = std::make_shared<Observer>(std::move(observer));
    return id;
}

void FakeReachability::removeObserver(ObserverId id) {
    std::lock_guard lock(m_mutex);
    m_observers.erase(id);
}

void FakeReachability::setStatus(NetworkStatus status) {
    std::vector<std::weak_ptr<Observer>> targets;
    {
        std::lock_guard lock(m_mutex);
        // Queries see the new status at once, but observers hear of it only when the main queue
        // runs. Setting the same status again still notifies them.
        m_status = status;
        for (auto& [id, observer] : m_observers) {
            targets.push_back(observer);
        }
    }
    fnd::Scheduler::main().async([targets, status] {
        for (const auto& weak : targets) {
            if (auto observer = weak.lock()) {
                (*observer)(status);
            }
        }
    });
}

std::string FakeReachability::radioAccessTechnology() const {
    std::lock_guard lock(m_mutex);
    return m_technology;
}

void FakeReachability::setRadioAccessTechnology(std::string technology) {
    std::lock_guard lock(m_mutex);
    m_technology = std::move(technology);
}

int FakeReachability::queries() const {
    std::lock_guard lock(m_mutex);
    return m_queries;
}

ScopedFakeReachability::ScopedFakeReachability(NetworkStatus status) {
    auto fake = std::make_unique<FakeReachability>(status);
    // Taken before the move, which leaves the local pointer empty.
    m_fake = fake.get();
    m_previous = Reachability::install(std::move(fake));
}

ScopedFakeReachability::~ScopedFakeReachability() {
    // Nested scopes must end in reverse order, or an outer fake would be reinstalled.
    Reachability::install(std::move(m_previous));
}

} // namespace portico::net::testing
