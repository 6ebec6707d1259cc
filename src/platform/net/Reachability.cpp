/*
 * Adapts GLib's network monitor to Reachability and holds the process-wide instance that callers
 * share. Status queries ask the monitor afresh, while its change signal snapshots the observers
 * under a mutex and has them called on the main queue.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/Installed.h"
#include "platform/foundation/Scheduler.h"

#include <gio/gio.h>

#include <map>
#include <mutex>

namespace portico::net {

namespace {

// GNetworkMonitor tells whether a network with a route outwards is up; it cannot tell Wi-Fi from
// a cellular connection, so a reachable network counts as Wi-Fi.
class SystemReachability : public Reachability {
public:
    SystemReachability() : m_monitor(g_network_monitor_get_default()) {
        // The default monitor comes back as a borrowed reference, so one is taken here and given
        // back in the destructor.
        if (m_monitor) {
            g_object_ref(m_monitor);
            m_handler = g_signal_connect(m_monitor, "network-changed",
                                         G_CALLBACK(&SystemReachability::onChanged), this);
        }
    }

    ~SystemReachability() override {
        if (m_monitor) {
            // The handler was registered with a raw pointer to this object, so it must not outlive
            // it.
            g_signal_handler_disconnect(m_monitor, m_handler);
            g_object_unref(m_monitor);
        }
        std::lock_guard lock(*m_mutex);
        m_observers->clear();
    }

    NetworkStatus currentReachabilityStatus() const override {
        if (!m_monitor || !g_network_monitor_get_network_available(m_monitor)) {
            return NetworkStatus::NotReachable;
        }
        // Only LOCAL connectivity counts as unreachable here; LIMITED, PORTAL and FULL do not, so
        // a network behind a captive portal still reads as Wi-Fi.
        return g_network_monitor_get_connectivity(m_monitor) == G_NETWORK_CONNECTIVITY_LOCAL
                   ? NetworkStatus::NotReachable
                   : NetworkStatus::ReachableViaWiFi;
    }

    ObserverId addObserver(Observer observer) override {
        std::lock_guard lock(*m_mutex);
        ObserverId id = m_nextId++;
        (*m_observers)[id] = std::make_shared<Observer>(std::move(observer));
        return id;
    }

    void removeObserver(ObserverId id) override {
        std::lock_guard lock(*m_mutex);
        m_observers->erase(id);
    }

private:
    using Observers = std::map<ObserverId, std::shared_ptr<Observer>>;

    static void onChanged(GNetworkMonitor*, gboolean, gpointer user) {
        auto* self = static_cast<SystemReachability*>(user);
        NetworkStatus status = self->currentReachabilityStatus();
        // The map holds the lasting strong reference, so an observer removed before the queued job
        // runs fails to lock and is skipped. One being called stays alive through its lock, even
        // if it removes itself.
        std::vector<std::weak_ptr<Observer>> targets;
        {
            std::lock_guard lock(*self->m_mutex);
            for (auto& [id, observer] : *self->m_observers) {
                targets.push_back(observer);
            }
        }
        // The job captures neither this object nor its mutex: it may run after the monitor is
        // destroyed, and observers can add or remove observers without deadlock.
        fnd::Scheduler::main().async([targets, status] {
            for (const auto& weak : targets) {
                if (auto observer = weak.lock()) {
                    (*observer)(status);
                }
            }
        });
    }

    GNetworkMonitor* m_monitor = nullptr;
    gulong m_handler = 0;
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
    std::shared_ptr<Observers> m_observers = std::make_shared<Observers>();
    ObserverId m_nextId = 1;
};

// Lives until the process ends: screens held by singletons remove their observers while the
// program's static objects are destroyed, in an order nobody controls.
fnd::Installed<Reachability>& installed() {
    static auto* monitor = new fnd::Installed<Reachability>(&Reachability::makeSystem);
    return *monitor;
}

} // namespace

Reachability& Reachability::shared() {
    return installed().get();
}

std::unique_ptr<Reachability> Reachability::install(std::unique_ptr<Reachability> reachability) {
    return installed().install(std::move(reachability));
}

std::unique_ptr<Reachability> Reachability::makeNetworkMonitor() {
    return std::make_unique<SystemReachability>();
}

} // namespace portico::net
