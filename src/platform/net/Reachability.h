// Whether the network can be reached, and through what (the phone platform's reachability).
//
// On Linux the system monitor (GNetworkMonitor) cannot tell Wi-Fi from a cellular connection: a
// reachable network is reported as Wi-Fi.
//
// Threads: currentReachabilityStatus() from any thread; observers are called on the main queue;
// addObserver/removeObserver from any thread.
#pragma once

#include <functional>
#include <memory>

namespace portico::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability {
public:
    using Observer = std::function<void(NetworkStatus)>;
    using ObserverId = unsigned;

    virtual ~Reachability() = default;

    // The installed monitor (the system's, unless a test installed a fake).
    static Reachability& shared();
    // Replaces the installed monitor; returns the previous one.
    static std::unique_ptr<Reachability> install(std::unique_ptr<Reachability> reachability);
    // The system's monitor (GNetworkMonitor).
    static std::unique_ptr<Reachability> makeSystem();

    virtual NetworkStatus currentReachabilityStatus() const = 0;
    virtual ObserverId addObserver(Observer observer) = 0;
    virtual void removeObserver(ObserverId id) = 0;

    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
};

} // namespace portico::net
