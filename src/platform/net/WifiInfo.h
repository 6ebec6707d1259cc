// The name (SSID) of the Wi-Fi network the machine is on, from NetworkManager: the access point of
// the first Wi-Fi device that has one; "" when there is none or NetworkManager does not answer.
//
// Threads: currentSSID may be called from the main queue; the answer comes on the main queue (the
// query runs on a worker, since reaching NetworkManager can take a while).
#pragma once

#include <functional>
#include <string>

namespace portico::net {

class WifiInfo {
public:
    WifiInfo() = delete;

    static void currentSSID(std::function<void(const std::string& ssid)> done);

    // Tests: where the name comes from (an empty function: NetworkManager).
    using Source = std::function<std::string()>;
    static Source setSource(Source source);
};

} // namespace portico::net
