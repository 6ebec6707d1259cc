#include "settings/CustomerSitePolicy.h"

#include "platform/foundation/Url.h"
#include "settings/GetPlist.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace portico {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::optional<std::string> hostOf(std::string_view url) {
    // Settings may name an international host; the parser gives the ASCII form frames report.
    auto parsed = fnd::Url::parse(url);
    if (!parsed || !parsed->isHttp()) return std::nullopt;
    return parsed->host;
}

} // namespace

CustomerSitePolicy::CustomerSitePolicy(std::vector<std::string> hosts) {
    for (auto& host : hosts) {
        auto h = lower(host);
        while (!h.empty() && h.back() == '.')
            h.pop_back();
        if (!h.empty() && std::find(m_hosts.begin(), m_hosts.end(), h) == m_hosts.end())
            m_hosts.push_back(std::move(h));
    }
}

CustomerSitePolicy CustomerSitePolicy::fromSettings(const SettingsLookup& settings) {
    std::vector<std::string> hosts;
    if (!settings) return CustomerSitePolicy(hosts);
    if (auto main = settings("MainUrl"); main && main->is_string())
        if (auto host = hostOf(main->get<std::string>())) hosts.push_back(*host);
    if (auto tabs = settings("Tabbar"); tabs && tabs->is_array()) {
        for (const auto& item : *tabs) {
            auto url = fnd::textOf(item, "btn_url");
            if (!url) continue;
            if (auto host = hostOf(*url)) hosts.push_back(*host);
        }
    }
    return CustomerSitePolicy(std::move(hosts));
}

std::string customerMainUrl() {
    if (settingOn("is_bottom_menu")) {
        fnd::Value tabs = setting("Tabbar");
        std::int64_t home = settingInt("HomePage");
        if (tabs.is_array() && home >= 0 && home < static_cast<std::int64_t>(tabs.size())) {
            if (auto url = fnd::textOf(tabs[static_cast<size_t>(home)], "btn_url")) return *url;
        }
        // A home tab that does not exist: the main address stands in.
    }
    fnd::Value main = setting("MainUrl");
    return main.is_string() ? main.get<std::string>() : std::string();
}

std::shared_ptr<const CustomerSitePolicy> CustomerSitePolicy::current() {
    static std::mutex mutex;
    static std::shared_ptr<const CustomerSitePolicy> policy;
    static std::uint64_t builtFrom = 0;
    std::lock_guard lock(mutex);
    // Read before building: a load that the build itself causes changes the generation again, so
    // the policy is built once more on the next call, never kept stale.
    const std::uint64_t generation = GetPlist::storeGeneration();
    if (!policy || generation != builtFrom) {
        policy = std::make_shared<const CustomerSitePolicy>(fromSettings(settingsLookup()));
        builtFrom = generation;
    }
    return policy;
}

bool CustomerSitePolicy::allowsHost(std::string_view host) const {
    auto h = lower(host);
    while (!h.empty() && h.back() == '.')
        h.pop_back();
    if (h.empty()) return false;
    return std::any_of(m_hosts.begin(), m_hosts.end(),
                       [&h](const std::string& allowed) { return fnd::hostMatchesDomain(h, allowed); });
}

bool CustomerSitePolicy::allowsOrigin(std::string_view origin) const {
    if (origin == "file://") return true;
    auto parsed = fnd::Url::parse(origin);
    if (!parsed) return false;
    if (parsed->scheme == kLocalResourceScheme) return true;
    return parsed->isHttp() && allowsHost(parsed->host);
}

bool CustomerSitePolicy::allowsUrl(std::string_view url) const {
    auto parsed = fnd::Url::parse(url);
    if (!parsed) return false;
    if (parsed->scheme == "file") return parsed->host.empty();
    if (parsed->scheme == kLocalResourceScheme) return true;
    return parsed->isHttp() && allowsHost(parsed->host);
}

} // namespace portico
