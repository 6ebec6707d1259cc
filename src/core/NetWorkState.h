// The current connection type as a short text. Class methods only; any thread.
//
// On Linux the system's monitor cannot tell Wi-Fi from a cellular connection, and no radio
// generation is known: a reachable network is "Wifi", and getWWANType() answers "未知网络".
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
