/*
 * Turns the reachability status into a short text. For a cellular link getNetWorkState() goes on
 * to getWWANType(), which passes the radio technology name to wwanTypeForTechnology(), a plain
 * lookup that uses no system state.
 */
#include "core/NetWorkState.h"

#include "platform/net/Reachability.h"

#include <array>
#include <string_view>

namespace portico {

std::string NetWorkState::wwanTypeForTechnology(const std::string& technology) {
    // Names must match whole and in the same case. One in neither table and not LTE, such as
    // "CTRadioAccessTechnologyNR", ends as "未知网络".
    static constexpr std::array<std::string_view, 7> k3G = {
        "CTRadioAccessTechnologyHSDPA",        "CTRadioAccessTechnologyWCDMA",
        "CTRadioAccessTechnologyHSUPA",        "CTRadioAccessTechnologyCDMAEVDORev0",
        "CTRadioAccessTechnologyCDMAEVDORevA", "CTRadioAccessTechnologyCDMAEVDORevB",
        "CTRadioAccessTechnologyeHRPD"};
    static constexpr std::array<std::string_view, 3> k2G = {
        "CTRadioAccessTechnologyEdge", "CTRadioAccessTechnologyGPRS", "CTRadioAccessTechnologyCDMA1x"};
    if (technology == "CTRadioAccessTechnologyLTE") {
        return "4G";
    }
    for (auto t : k3G) {
        if (technology == t) {
            return "3G";
        }
    }
    for (auto t : k2G) {
        if (technology == t) {
            return "2G";
        }
    }
    return "未知网络";
}

std::string NetWorkState::getWWANType() {
    return wwanTypeForTechnology(net::Reachability::shared().radioAccessTechnology());
}

std::string NetWorkState::getNetWorkState() {
    switch (net::Reachability::shared().currentReachabilityStatus()) {
    case net::NetworkStatus::ReachableViaWWAN:
        return getWWANType();
    case net::NetworkStatus::ReachableViaWiFi:
        return "Wifi";
    case net::NetworkStatus::NotReachable:
        return "未连接";
    }
    // Reached by a status outside the three cases. With no default label, the compiler can warn
    // when the enumeration gains a value.
    return "未知网络";
}

} // namespace portico
