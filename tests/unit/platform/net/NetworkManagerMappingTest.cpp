// How NetworkManager's state and ModemManager's radio read as the phone's reachability and generation.
#include "platform/net/NetworkManagerMapping.h"
#include "core/NetWorkState.h"

#include <ModemManager.h>
#include <NetworkManager.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico::net {
namespace {

// The state outranks the connection type: an ethernet link that is only locally connected, or a
// gsm one while asleep, is not reachable. Once the state is site or global, gsm and cdma count as
// WWAN, and the other types listed, vpn included, as WiFi.
TEST(NetworkManagerMapping, ConnectionKinds) {
    struct Case {
        unsigned state;
        const char* type;
        NetworkStatus status;
    };
    for (const auto& c :
         std::vector<Case>{{NM_STATE_CONNECTED_GLOBAL, "802-11-wireless", NetworkStatus::ReachableViaWiFi},
                           {NM_STATE_CONNECTED_GLOBAL, "802-3-ethernet", NetworkStatus::ReachableViaWiFi},
                           {NM_STATE_CONNECTED_SITE, "gsm", NetworkStatus::ReachableViaWWAN},
                           {NM_STATE_CONNECTED_GLOBAL, "cdma", NetworkStatus::ReachableViaWWAN},
                           {NM_STATE_CONNECTED_GLOBAL, "vpn", NetworkStatus::ReachableViaWiFi},
                           {NM_STATE_CONNECTED_LOCAL, "802-3-ethernet", NetworkStatus::NotReachable},
                           {NM_STATE_DISCONNECTED, "", NetworkStatus::NotReachable},
                           {NM_STATE_ASLEEP, "gsm", NetworkStatus::NotReachable}}) {
        // Names the row in a failure message, since the rows share one EXPECT line.
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.state));
        EXPECT_EQ(statusForNetworkManager(c.state, c.type), c.status);
    }
}

// The mask may hold several technologies at once. LTE with UMTS reads as 4G, but LTE with 5GNR
// falls to "未知网络" (unknown network), as does plain GSM, although GPRS and EDGE are 2G.
TEST(NetworkManagerMapping, ModemRadioToGeneration) {
    struct Case {
        unsigned mask;
        const char* generation;
    };
    for (const auto& c :
         std::vector<Case>{{MM_MODEM_ACCESS_TECHNOLOGY_LTE, "4G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_LTE | MM_MODEM_ACCESS_TECHNOLOGY_UMTS, "4G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_UMTS, "3G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_HSPA, "3G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_HSPA_PLUS, "3G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_EVDOA, "3G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_GPRS, "2G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_EDGE, "2G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_1XRTT, "2G"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_5GNR | MM_MODEM_ACCESS_TECHNOLOGY_LTE, "未知网络"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_GSM, "未知网络"},
                           {MM_MODEM_ACCESS_TECHNOLOGY_UNKNOWN, "未知网络"}}) {
        SCOPED_TRACE(c.mask);
        // Checks two steps as a chain: the mask becomes a radio technology, and that becomes the
        // text shown. A change in either step can break a row.
        EXPECT_EQ(NetWorkState::wwanTypeForTechnology(radioTechnologyForAccessTechnologies(c.mask)),
                  c.generation);
    }
}

} // namespace
} // namespace portico::net
