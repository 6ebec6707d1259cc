// How NetworkManager's and ModemManager's facts read as the phone platform's reachability: pure
// functions, any thread.
#pragma once

#include "platform/net/Reachability.h"

#include <string>

namespace portico::net {

// NetworkManager's global state (NMState) and the type of its primary connection
// ("802-11-wireless", "802-3-ethernet", "gsm", "cdma", ...): not reachable below site-wide
// connectivity; a modem connection is cellular; anything else (Wi-Fi, wired, ...) counts as Wi-Fi.
NetworkStatus statusForNetworkManager(unsigned state, const std::string& primaryConnectionType);

// ModemManager's access technologies (a MMModemAccessTechnology mask) in the phone platform's
// names, the newest generation present winning: LTE; UMTS, HSDPA, HSUPA, HSPA, HSPA+ (as WCDMA,
// HSDPA, HSUPA), EV-DO 0/A/B; GPRS, EDGE, 1xRTT. 5G NR counts as a technology the names do not have
// ("CTRadioAccessTechnologyNRNSA", no generation); anything else gives "".
std::string radioTechnologyForAccessTechnologies(unsigned mask);

} // namespace portico::net
