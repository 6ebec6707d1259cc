/*
 * Translates daemon values into the reachability enum and radio names by plain comparison and an
 * ordered table lookup. Nothing is kept between calls apart from the constant table, so results
 * depend on the arguments alone.
 */
#include "platform/net/NetworkManagerMapping.h"

#include <ModemManager.h>
#include <NetworkManager.h>

#include <array>
#include <utility>

namespace portico::net {

NetworkStatus statusForNetworkManager(unsigned state, const std::string& primaryConnectionType) {
    // NMState values grow with connectivity, so this one comparison also rejects the connecting,
    // disconnecting and link-local states.
    if (state < NM_STATE_CONNECTED_SITE) return NetworkStatus::NotReachable;
    if (primaryConnectionType == NM_SETTING_GSM_SETTING_NAME ||
        primaryConnectionType == NM_SETTING_CDMA_SETTING_NAME)
        return NetworkStatus::ReachableViaWWAN;
    return NetworkStatus::ReachableViaWiFi;
}

std::string radioTechnologyForAccessTechnologies(unsigned mask) {
    // Newest first: the first flag present names the connection.
    static const std::array<std::pair<unsigned, const char*>, 14> kOrder = {{
        {MM_MODEM_ACCESS_TECHNOLOGY_5GNR, "CTRadioAccessTechnologyNRNSA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_LTE, "CTRadioAccessTechnologyLTE"},
        {MM_MODEM_ACCESS_TECHNOLOGY_HSPA_PLUS, "CTRadioAccessTechnologyHSDPA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_HSPA, "CTRadioAccessTechnologyHSDPA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_HSUPA, "CTRadioAccessTechnologyHSUPA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_HSDPA, "CTRadioAccessTechnologyHSDPA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_UMTS, "CTRadioAccessTechnologyWCDMA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_EVDOB, "CTRadioAccessTechnologyCDMAEVDORevB"},
        {MM_MODEM_ACCESS_TECHNOLOGY_EVDOA, "CTRadioAccessTechnologyCDMAEVDORevA"},
        {MM_MODEM_ACCESS_TECHNOLOGY_EVDO0, "CTRadioAccessTechnologyCDMAEVDORev0"},
        {MM_MODEM_ACCESS_TECHNOLOGY_EDGE, "CTRadioAccessTechnologyEdge"},
        {MM_MODEM_ACCESS_TECHNOLOGY_GPRS, "CTRadioAccessTechnologyGPRS"},
        {MM_MODEM_ACCESS_TECHNOLOGY_1XRTT, "CTRadioAccessTechnologyCDMA1x"},
        {MM_MODEM_ACCESS_TECHNOLOGY_UNKNOWN, ""},
    }};
    // Table order decides when several bits are set: UMTS together with HSDPA gives
    // "CTRadioAccessTechnologyHSDPA", since that row comes before UMTS. A zero mask, or one with
    // only unlisted bits, falls through to the empty string.
    for (const auto& [flag, name] : kOrder)
        if (flag != 0 && (mask & flag) != 0) return name;
    return {};
}

} // namespace portico::net
