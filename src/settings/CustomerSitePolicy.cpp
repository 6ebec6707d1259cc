#include "settings/CustomerSitePolicy.h"

#include "platform/foundation/Idna.h"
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

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::optional<std::string> hostOf(std::string_view url) {
    // Settings may name an international host; frames report its ASCII form.
    auto parts = splitUrl(fnd::idna::encodeUrlHost(url));
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty())
        return std::nullopt;
    return parts->host;
}

} // namespace

std::optional<UrlParts> splitUrl(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(url[i])) return std::nullopt;
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;

    UrlParts parts;
    parts.scheme = lower(url.substr(0, colon));
    auto authorityStart = colon + 3;
    auto authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
    auto authority = url.substr(authorityStart, authorityEnd - authorityStart);
    auto rest = url.substr(authorityEnd);

    auto at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);

    std::string_view host;
    std::string_view afterHost;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        afterHost = authority.substr(close + 1);
    } else {
        auto portColon = authority.find(':');
        host = authority.substr(0, portColon);
        afterHost = portColon == std::string_view::npos ? std::string_view{} : authority.substr(portColon);
    }
    if (!afterHost.empty()) {
        if (afterHost.front() != ':') return std::nullopt;
        parts.port = std::string(afterHost.substr(1));
        if (!std::all_of(parts.port.begin(), parts.port.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
    }
    parts.host = lower(host);
    while (!parts.host.empty() && parts.host.back() == '.')
        parts.host.pop_back();
    parts.tail = (parts.port.empty() ? std::string{} : ":" + parts.port) + std::string(rest);
    return parts;
}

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
    auto parts = splitUrl(origin);
    if (!parts) return false;
    if (parts->scheme == kLocalResourceScheme) return true;
    if (parts->scheme != "http" && parts->scheme != "https") return false;
    return allowsHost(parts->host);
}

bool CustomerSitePolicy::allowsUrl(std::string_view url) const {
    auto parts = splitUrl(url);
    if (!parts) return false;
    if (parts->scheme == "file") return parts->host.empty() || parts->host == "localhost";
    if (parts->scheme == kLocalResourceScheme) return true;
    if (parts->scheme != "http" && parts->scheme != "https") return false;
    return allowsHost(parts->host);
}

} // namespace portico
