// The customer's site: the hosts of the settings' "MainUrl" and of the "Tabbar" addresses, with
// their subdomains, plus the application's own local pages (file pages and the local-resource
// scheme). It decides which pages may use the script bridge and which hosts local resources and the
// site's style-sheet downloads may serve; everything else is refused.
//
// Threads: any; an instance is immutable once built. current() is built once from the settings
// store and again only after the store changed.
#pragma once

#include "platform/webview/ResourceRouting.h"
#include "settings/SettingsReaders.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

// The customer's main address: the home tab's "btn_url" when "is_bottom_menu" is on and "HomePage"
// names a tab, otherwise "MainUrl"; "" when there is none.
std::string customerMainUrl();

class CustomerSitePolicy {
public:
    // The scheme under which the application serves its bundle resources to pages.
    static constexpr const char* kLocalResourceScheme = webview::kLocalResourceScheme;

    explicit CustomerSitePolicy(std::vector<std::string> hosts);

    // The customer's hosts, read from the settings at this moment.
    static CustomerSitePolicy fromSettings(const SettingsLookup& settings);
    // The policy of the settings store, rebuilt only when the store has changed.
    static std::shared_ptr<const CustomerSitePolicy> current();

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
