// The container's decision for one navigation of one of its windows, as a plain function: the
// navigation and what the container knows in, whether it loads and what happens instead out. The
// steps, in order: the maker's sign-in page closes the screen; a link of a native page or tab goes
// there; the routing of web requests to local resources follows the decision; a bundle page stands in
// for its address; a followed link opens an extra window when "open_new_window" is on; the screen
// may refuse; a payment page gets the application's return address; addresses for other programs
// are handed to them; only the web, files and the engine's own pages load.
//
// Only the main frame's navigations may move the whole view (close the screen, switch tab, push a
// page, open a window, load something else): a child frame's navigation never does. Other programs
// receive only tel, sms and mailto addresses, the application's own schemes and the configured ones;
// file, data, javascript and blob addresses never leave the engine.
//
// Main queue only (the environment's functions are called from the decision).
#pragma once

#include "platform/ui/ViewController.h"
#include "platform/webview/Navigation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace portico {

// Where the link router sends a link of a native page.
struct NativeLinkRoute {
    static constexpr std::int64_t kNoTab = 999;
    std::int64_t tab = kNoTab;                       // the tab whose button shows the link
    std::function<ui::ViewControllerPtr()> makePage; // the native page of its class, when it has one
};

struct NavigationEnvironment {
    std::string makerSignInUrl; // "" when the maker's service is not configured
    // The route of a link (the address without one trailing "/"), when a native page takes it.
    std::function<std::optional<NativeLinkRoute>(const std::string& link)> nativeRoute;
    // The bundle page ("portico-resource:" address) that stands in for a whole page, when there is one.
    std::function<std::optional<std::string>(const std::string& url)> bundlePage;
    bool openNewWindow = false;               // "open_new_window"
    std::string payPrefix;                    // "xxpw"
    std::string payScheme;                    // the application's "H5WXPayScheme"
    std::vector<std::string> handOffPrefixes; // "target_prefix_url_jump_to_Schemes"
    std::string appLinkPrefix;                // "aapa"
    std::string bundleScheme;                 // the application's "BundleUrlScheme"
    std::set<std::string> ownSchemes;         // the application's URL types and the settings' schemes
    std::string qqChatHost = "wpa.qq.com";    // the QQ web chat
    // The screen's word on the request: nothing when it has none (then the web and files load and
    // nothing is handed to other programs), else whether it may load.
    std::function<std::optional<bool>(const webview::URLRequest&)> delegateWord;
};

struct NavigationOutcome {
    webview::NavigationActionPolicy policy = webview::NavigationActionPolicy::Cancel;
    bool switchRouting = false; // routing of web requests to local resources: on, and off for a POST
    bool popTop = false;        // the screen's navigation stack loses its top screen
    std::optional<std::int64_t> selectTab;
    std::function<ui::ViewControllerPtr()> pushPage;
    std::optional<std::string> openWindow; // an extra window with this address
    std::optional<webview::URLRequest> loadInstead;
    bool becomesPaymentWindow = false;       // the window receives the payment's return
    std::vector<std::string> openExternally; // addresses handed to other programs

    // Something that only the main frame's navigation may do.
    bool movesWholeView() const {
        return popTop || selectTab || pushPage || openWindow || loadInstead || becomesPaymentWindow;
    }
};

struct NavigationInput {
    webview::URLRequest request;
    webview::NavigationType type = webview::NavigationType::Other;
    bool mainFrame = true; // known to be the main frame's navigation
    // The user's own action started it. A child frame (an advertisement, say) hands an address to
    // another program only then.
    bool userGesture = false;
};

NavigationOutcome decideNavigation(const NavigationInput& input, const NavigationEnvironment& env);

// The pieces of the decision, for their tables.
namespace navigation {
// The payment address that returns to the application: the part before "redirect_url=", then
// "&redirect_url=", the encoded "scheme://", then the old return address.
std::string paymentAddress(const std::string& url, const std::string& payScheme);
// The QQ chat addresses of the "uin=" pieces of an address (each number percent-encoded).
std::vector<std::string> qqChatAddresses(const std::string& url);
// The address of another application with the application's own scheme added to its JSON.
std::string appLinkAddress(const std::string& url, const std::string& prefix,
                           const std::string& bundleScheme);
// The scheme of an address, lower case; "" when it has none.
std::string schemeOf(const std::string& url);
} // namespace navigation

} // namespace portico
