/*
 * Decides which web pages, frames and script messages belong to the customer. The constructor
 * reduces the configured addresses to a list of scheme, host and port, and the allows methods
 * compare against that list and against the local folders. allowsMessage combines allowsFrame and
 * allowsUrl, which both end in allowsSite for web addresses and in isLocalFile for files.
 * current() shares one policy and rebuilds it when the settings or the bundle change. Answers for
 * web addresses and origins are kept in m_recent, which is sound because the site list is fixed
 * once the policy is built.
 */
#include "settings/CustomerSitePolicy.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Url.h"
#include "settings/GetPlist.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace portico {

namespace {

// "example.com." names the same host as "example.com"; stripping on both sides of a comparison
// makes them equal.
std::string_view withoutTrailingDots(std::string_view host) {
    while (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    return host;
}

} // namespace

CustomerSitePolicy::CustomerSitePolicy(const std::vector<std::string>& addresses,
                                       std::vector<std::string> localFolders)
    : m_localFolders(std::move(localFolders)) {
    for (const auto& address : addresses) {
        // Settings may name an international host; the parser gives the ASCII form frames report.
        auto parsed = fnd::Url::parse(address);
        if (!parsed || !parsed->isHttp()) continue;
        // The effective port is stored, so an address that spells out its default port and one
        // that omits it become the same site.
        Site site{parsed->scheme, std::string(withoutTrailingDots(parsed->host)), parsed->effectivePort()};
        if (site.host.empty()) continue;
        const bool known = std::any_of(m_sites.begin(), m_sites.end(), [&](const Site& s) {
            return s.scheme == site.scheme && s.host == site.host && s.port == site.port;
        });
        if (!known) m_sites.push_back(std::move(site));
    }
}

CustomerSitePolicy CustomerSitePolicy::fromSettings(const SettingsLookup& settings,
                                                    const std::string& bundlePath) {
    // Only addresses from MainUrl and the tabs' "btn_url" make a site; a missing or wrongly typed
    // setting adds none, and with no sites every web address is refused.
    std::vector<std::string> addresses;
    if (settings) {
        if (auto main = settings("MainUrl"); main && main->is_string())
            addresses.push_back(main->get<std::string>());
        if (auto tabs = settings("Tabbar"); tabs && tabs->is_array()) {
            for (const auto& item : *tabs)
                if (auto url = fnd::textOf(item, "btn_url")) addresses.push_back(*url);
        }
    }
    std::vector<std::string> folders;
    // Without a bundle path the folder list stays empty, and isLocalFile then refuses everything.
    if (!bundlePath.empty())
        for (const char* folder : {kLocalResourceFolder, kLoadFailFolder})
            folders.push_back(fnd::joinPath(bundlePath, folder));
    return CustomerSitePolicy(addresses, std::move(folders));
}

std::string customerMainUrl() {
    if (settingOn("is_bottom_menu")) {
        fnd::Value tabs = setting("Tabbar");
        std::int64_t home = settingInt("HomePage");
        // HomePage counts from 0: with three tabs 2 picks the last one, and 3 or -1 falls through
        // to the main address.
        if (tabs.is_array() && home >= 0 && home < static_cast<std::int64_t>(tabs.size())) {
            if (auto url = fnd::textOf(tabs[static_cast<size_t>(home)], "btn_url")) return *url;
        }
        // A home tab that does not exist: the main address stands in.
    }
    fnd::Value main = setting("MainUrl");
    return main.is_string() ? main.get<std::string>() : std::string();
}

// Callers get shared ownership, so a policy in use outlives its replacement. The lock is held
// during the build, so nothing the build calls may come back to current(): the mutex is not
// recursive.
std::shared_ptr<const CustomerSitePolicy> CustomerSitePolicy::current() {
    static std::mutex mutex;
    static std::shared_ptr<const CustomerSitePolicy> policy;
    static std::uint64_t builtFrom = 0;
    static std::string builtForBundle;
    std::lock_guard lock(mutex);
    // Read before building: a load that the build itself causes changes the generation again, so
    // the policy is built once more on the next call, never kept stale.
    const std::uint64_t generation = GetPlist::storeGeneration();
    const std::string& bundle = fnd::Bundle::main().path();
    // The bundle path is compared as well because the local folders are derived from it.
    if (!policy || generation != builtFrom || bundle != builtForBundle) {
        policy = std::make_shared<const CustomerSitePolicy>(fromSettings(settingsLookup(), bundle));
        builtFrom = generation;
        builtForBundle = bundle;
    }
    return policy;
}

std::vector<std::string> CustomerSitePolicy::hosts() const {
    std::vector<std::string> out;
    // One host may appear with several schemes or ports; it is listed once, at its first place.
    for (const auto& site : m_sites)
        if (std::find(out.begin(), out.end(), site.host) == out.end()) out.push_back(site.host);
    return out;
}

// Looks at the host alone. Use allowsSite where the scheme and the port matter.
bool CustomerSitePolicy::allowsHost(std::string_view host) const {
    host = withoutTrailingDots(host);
    if (host.empty()) return false;
    return std::any_of(m_sites.begin(), m_sites.end(),
                       [&](const Site& site) { return fnd::hostMatchesDomain(host, site.host); });
}

bool CustomerSitePolicy::allowsSite(std::string_view scheme, std::string_view host, int port) const {
    host = withoutTrailingDots(host);
    if (host.empty()) return false;
    return std::any_of(m_sites.begin(), m_sites.end(), [&](const Site& site) {
        if (!fnd::hostMatchesDomain(host, site.host)) return false;
        // With the same scheme the port has to be equal, so a site on port 8080 does not open port
        // 80 of that host.
        if (scheme == site.scheme) return port == site.port;
        // The secure form of a plain address on the default ports; never the other way round.
        return site.scheme == "http" && site.port == 80 && scheme == "https" && port == 443;
    });
}

bool CustomerSitePolicy::isLocalFile(std::string_view url) const {
    auto parsed = fnd::Url::parse(url);
    if (!parsed || parsed->scheme != "file" || !parsed->host.empty()) return false;
    // Decoded before the folder check, so that "%2e%2e" is judged as ".." and not as a harmless
    // name.
    auto path = fnd::percentDecode(parsed->path);
    // A "%00" would end the path early in calls that take C strings, so the path checked and the
    // path opened could differ.
    if (!path || path->find('\0') != std::string::npos) return false;
    return std::any_of(m_localFolders.begin(), m_localFolders.end(), [&](const std::string& folder) {
        // The folder itself does not count, only what lies inside it.
        return *path != folder && fnd::isPathInside(folder, *path);
    });
}

bool CustomerSitePolicy::allowsUrl(std::string_view url) const {
    if (auto known = m_recent.find('u', url)) return *known;
    auto parsed = fnd::Url::parse(url);
    if (!parsed) return false;
    // Answered before the memory is written, so a decision on a file is made anew each time.
    if (parsed->scheme == "file") return isLocalFile(url);
    const bool allowed =
        parsed->scheme == kLocalResourceScheme ||
        (parsed->isHttp() && allowsSite(parsed->scheme, parsed->host, parsed->effectivePort()));
    m_recent.remember('u', url, allowed);
    return allowed;
}

bool CustomerSitePolicy::allowsFrame(std::string_view origin, std::string_view frameUrl) const {
    // WebKit gives file pages an opaque origin; their own address tells whose they are.
    if (origin == "null" || origin == "file://") return isLocalFile(frameUrl);
    // File pages must be dealt with above: they share the origin "null", and one remembered answer
    // would then serve all of them.
    if (auto known = m_recent.find('o', origin)) return *known;
    const bool allowed = decideOrigin(origin);
    m_recent.remember('o', origin, allowed);
    return allowed;
}

bool CustomerSitePolicy::decideOrigin(std::string_view origin) const {
    auto parsed = fnd::Url::parse(origin);
    if (!parsed) return false;
    if (parsed->scheme == kLocalResourceScheme) return true;
    return parsed->isHttp() && allowsSite(parsed->scheme, parsed->host, parsed->effectivePort());
}

std::optional<bool> CustomerSitePolicy::RecentDecisions::find(char kind, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    // The kind keeps addresses and origins apart, as the same text can be asked about in both
    // roles.
    for (const auto& entry : m_entries)
        if (entry.kind == kind && entry.text == text) return entry.allowed;
    return std::nullopt;
}

void CustomerSitePolicy::RecentDecisions::remember(char kind, std::string_view text, bool allowed) {
    // Long texts (data: addresses) are not worth keeping.
    if (text.size() > kLongestText) return;
    std::lock_guard lock(m_mutex);
    Entry entry{kind, std::string(text), allowed};
    if (m_entries.size() < kSize) {
        m_entries.push_back(std::move(entry));
    } else {
        // Once full, the entries are overwritten in turn, which bounds both the memory and the
        // linear search in find.
        m_entries[m_next] = std::move(entry);
        m_next = (m_next + 1) % kSize;
    }
}

bool CustomerSitePolicy::allowsMessage(const MessageSource& source) const {
    // Both must hold: a customer's frame inside a foreign page is refused, and so is a foreign
    // frame inside the customer's page.
    return allowsFrame(source.origin, source.frameUrl) && allowsUrl(source.topUrl);
}

} // namespace portico
