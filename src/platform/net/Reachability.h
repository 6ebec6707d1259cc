// Whether the network can be reached, and through what (the phone platform's reachability).
//
// On Linux, NetworkManager tells the kind of the primary connection: Wi-Fi and wired count as Wi-Fi
// (as the phone's reachability counts them), a modem connection as cellular, with the modem's radio
// technology from ModemManager. When NetworkManager does not run, the system monitor
// (GNetworkMonitor) stands in; it cannot tell Wi-Fi from cellular, so a reachable network is Wi-Fi.
//
// Threads: currentReachabilityStatus() from any thread; observers are called on the main queue;
// addObserver/removeObserver from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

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
    // The system's monitor: NetworkManager's view, GNetworkMonitor's until (or unless) NetworkManager
    // answers.
    static std::unique_ptr<Reachability> makeSystem();
    // GNetworkMonitor's view alone.
    static std::unique_ptr<Reachability> makeNetworkMonitor();

    virtual NetworkStatus currentReachabilityStatus() const = 0;
    virtual ObserverId addObserver(Observer observer) = 0;
    virtual void removeObserver(ObserverId id) = 0;
    // The radio technology of a cellular connection in the phone platform's names
    // ("CTRadioAccessTechnologyLTE", ...); "" when there is none or it is not known.
    virtual std::string radioAccessTechnology() const { return {}; }

    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
};

} // namespace portico::net
