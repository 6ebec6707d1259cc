// The current connection type as a short text. Class methods only; any thread.
//
// The connection's kind and a modem's radio technology come from the system's reachability
// (net::Reachability: NetworkManager and ModemManager where they run).
#pragma once

#include <string>

namespace portico {

class NetWorkState {
public:
    NetWorkState() = delete;

    // "Wifi", "4G", "3G", "2G", "未连接" or "未知网络".
    static std::string getNetWorkState();
    // "4G", "3G", "2G" or "未知网络".
    static std::string getWWANType();
    // The radio generation from a radio access technology name (the platform's names, such as
    // "CTRadioAccessTechnologyLTE"); "未知网络" for an empty or unknown one.
    static std::string wwanTypeForTechnology(const std::string& technology);
};

} // namespace portico
