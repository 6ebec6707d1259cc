// The customer's site: the addresses of the settings' "MainUrl" and of the "Tabbar" entries, each
// with its subdomains under its own scheme and port, plus the application's own local pages (the
// local-resource scheme, and file pages inside the bundle's folders of local pages). It decides which
// pages may use the script bridge and which hosts local resources and the site's style-sheet
// downloads may serve; everything else is refused.
//
// An https address is not trusted over http, and only its port counts (the scheme's default when it
// names none); an http address with the default port also counts over https on the default port.
//
// Threads: any; an instance is immutable once built. current() is built once from the settings
// store and the main bundle, and again only after either changed.
#pragma once

#include "platform/webview/ResourceRouting.h"
#include "settings/SettingsReaders.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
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
    // The bundle's folders of local pages: replacements and local start pages, the load-failure page.
    static constexpr const char* kLocalResourceFolder = "LocalResource";
    static constexpr const char* kLoadFailFolder = "LoadFail";

    // addresses: the customer's addresses ("https://shop.example.com/"; other texts are left out);
    // localFolders: the folders whose file pages are the application's own.
    explicit CustomerSitePolicy(const std::vector<std::string>& addresses,
                                std::vector<std::string> localFolders = {});

    // The customer's addresses read from the settings at this moment, the local folders of the bundle.
    static CustomerSitePolicy fromSettings(const SettingsLookup& settings, const std::string& bundlePath);
    // The policy of the settings store and the main bundle, rebuilt only when either has changed.
    static std::shared_ptr<const CustomerSitePolicy> current();

    // Where a script message comes from, as the private side reports it: the true origin of the
    // posting frame ("null" for file pages), the frame's own address when it is a file page, and the
    // address of the top page of its web view.
    struct MessageSource {
        std::string_view origin;
        std::string_view frameUrl;
        std::string_view topUrl;
    };
    // Both the frame and the top page are the customer's (or the application's own).
    bool allowsMessage(const MessageSource& source) const;
    // The frame alone: its origin, or for a file page its address.
    bool allowsFrame(std::string_view origin, std::string_view frameUrl) const;
    // url: the address of a page.
    bool allowsUrl(std::string_view url) const;
    // host: the host of an http or https address is the customer's (or a subdomain of it), whatever
    // the scheme and port.
    bool allowsHost(std::string_view host) const;

    // The customer's hosts (lower case, without a trailing dot).
    std::vector<std::string> hosts() const;

private:
    struct Site {
        std::string scheme;
        std::string host;
        int port;
    };
    bool allowsSite(std::string_view scheme, std::string_view host, int port) const;
    bool isLocalFile(std::string_view url) const;
    bool decideOrigin(std::string_view origin) const;

    // The last few decisions on addresses and origins: a page sends the same few texts with every
    // bridge call, and parsing them again was most of the check's cost. A decision depends only on
    // the text and this immutable policy. File pages are decided afresh each time, since their
    // answer follows the file system (symbolic links), not the text alone.
    class RecentDecisions {
    public:
        RecentDecisions() = default;
        // A copied policy starts with no decisions of its own.
        RecentDecisions(const RecentDecisions&) {}
        RecentDecisions& operator=(const RecentDecisions&) { return *this; }

        // kind tells apart the questions asked about the same text (an address, an origin).
        std::optional<bool> find(char kind, std::string_view text) const;
        void remember(char kind, std::string_view text, bool allowed);

    private:
        static constexpr std::size_t kSize = 8;
        static constexpr std::size_t kLongestText = 2048;
        struct Entry {
            char kind;
            std::string text;
            bool allowed;
        };
        mutable std::mutex m_mutex;
        std::vector<Entry> m_entries;
        std::size_t m_next = 0;
    };

    std::vector<Site> m_sites;
    std::vector<std::string> m_localFolders;
    mutable RecentDecisions m_recent;
};

} // namespace portico
