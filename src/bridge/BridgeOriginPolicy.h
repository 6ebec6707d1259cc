// Which pages may use the script bridge: the customer's own site (the hosts of the settings'
// "MainUrl" and of the "Tabbar" addresses, with their subdomains) and the application's own local
// pages (file pages and the local-resource scheme). Everything else is refused.
//
// Threads: any; an instance is immutable once built.
#pragma once

#include "bridge/BridgeCommandTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

// The parts of an absolute address that the bridge and the local resources need.
struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // lower case, without brackets or a trailing dot
    std::string port;   // digits as written, empty when none
    std::string tail;   // ":" and the port when there is one, then path, query and fragment
};

// Splits an absolute "scheme://authority/rest" address; std::nullopt when it has no authority.
std::optional<UrlParts> splitUrl(std::string_view url);

class BridgeOriginPolicy {
public:
    // The scheme under which the application serves its bundle resources to pages.
    static constexpr const char* kLocalResourceScheme = "portico-resource";

    explicit BridgeOriginPolicy(std::vector<std::string> hosts);

    // The customer's hosts, read from the settings at this moment.
    static BridgeOriginPolicy fromSettings(const SettingsLookup& settings);
    // The same through the settings store.
    static BridgeOriginPolicy current();

    // origin: "scheme://host[:port]" as a frame reports it ("null" for opaque origins).
    bool allowsOrigin(std::string_view origin) const;
    // url: the address of a page.
    bool allowsUrl(std::string_view url) const;
    // host: the host of an http or https address is the customer's (or a subdomain of it).
    bool allowsHost(std::string_view host) const;

    const std::vector<std::string>& hosts() const { return m_hosts; }

private:
    std::vector<std::string> m_hosts;
};

} // namespace portico
