/*
 * Decides what happens to a page's navigation: load it, load something else, open a window or
 * native page, or hand the address to another program. decideNavigation runs numbered steps in
 * order, and the first one that returns settles the outcome, so moving a step changes which rule
 * wins. It performs nothing itself; the result only describes the actions. The policy is set to
 * Allow just where the engine may load the address, and otherwise keeps its initial value. Address
 * rewriting sits in the navigation functions, and handOff applies the frame and scheme rules for
 * other programs.
 */
#include "web/NavigationDecision.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "settings/CustomerSitePolicy.h"
#include "web/JsonHelpers.h"

#include <algorithm>
#include <cctype>

namespace portico {

namespace {

using webview::NavigationActionPolicy;

constexpr const char* kRedirectKey = "redirect_url=";

bool contains(const std::string& text, const std::string& part) {
    // An empty part would be found in every text, so a setting left blank must count as no match.
    return !part.empty() && text.find(part) != std::string::npos;
}

// What the engine loads itself: the web, files, its own pages and the bundle's.
bool isLoadableScheme(const std::string& scheme) {
    static const std::set<std::string> loadable = {
        "http", "https", "file", "about", "data", "blob", CustomerSitePolicy::kLocalResourceScheme};
    return loadable.count(scheme) > 0;
}

// Addresses other programs may receive: never what would run or read something in the engine's place.
bool mayHandOff(const std::string& url, const NavigationEnvironment& env) {
    static const std::set<std::string> common = {"http", "https", "tel", "sms", "mailto"};
    const std::string scheme = navigation::schemeOf(url);
    // These are refused before ownSchemes is consulted, so listing one of them there does not let
    // it out.
    if (scheme.empty() || scheme == "file" || scheme == "data" || scheme == "javascript" || scheme == "blob")
        return false;
    return common.count(scheme) > 0 || env.ownSchemes.count(scheme) > 0;
}

void handOff(NavigationOutcome& out, const std::string& url, const NavigationInput& input,
             const NavigationEnvironment& env) {
    // A child frame may hold foreign content, so it needs a user gesture to start another program;
    // the main frame does not.
    if (!input.mainFrame && !input.userGesture) {
        log::info("web", "a child frame's address for another program was not handed out without the user's "
                         "action");
        return;
    }
    if (mayHandOff(url, env))
        out.openExternally.push_back(url);
    else
        log::info("web", "an address of a scheme no other program takes was not handed out");
}

// Step 8: the address contains one of the configured texts.
void handToOtherProgram(NavigationOutcome& out, const std::string& url, const NavigationInput& input,
                        const NavigationEnvironment& env) {
    // Checked here as well because the chat branch below fills the list without going through
    // handOff; the call just logs the refusal.
    if (!input.mainFrame && !input.userGesture) return handOff(out, url, input, env);
    if (contains(url, env.qqChatHost) || contains(url, "mqqwpa://")) {
        // Assigned directly, so the mqq scheme needs no entry in ownSchemes. An address without
        // "uin=" gives an empty list, and nothing opens.
        out.openExternally = navigation::qqChatAddresses(url);
    } else if (contains(url, "tel:")) {
        // The desktop's dialer asks before it calls, as the phone's confirming form did.
        handOff(out, "tel:" + url.substr(url.rfind(':') + 1), input, env);
    } else if (!env.appLinkPrefix.empty() && contains(url, env.appLinkPrefix)) {
        handOff(out, navigation::appLinkAddress(url, env.appLinkPrefix, env.bundleScheme), input, env);
    } else {
        handOff(out, url, input, env);
    }
}

} // namespace

namespace navigation {

// Gives an empty text when what precedes the first colon is not a valid scheme, as in "/a:b".
// Lower-casing lets "HTTP:" match the scheme sets.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

std::string paymentAddress(const std::string& url, const std::string& payScheme) {
    const auto first = url.find(kRedirectKey);
    const std::string before = url.substr(0, first);
    std::string previous;
    if (first != std::string::npos) {
        const auto from = first + std::string(kRedirectKey).size();
        const auto second = url.find(kRedirectKey, from);
        // Everything up to a second "redirect_url=" belongs to the old value, including parameters
        // that follow it; the second one and its value are dropped.
        previous = url.substr(from, second == std::string::npos ? std::string::npos : second - from);
    }
    // Encoded whole ("%3A%2F%2F"), so the address that comes back is recognised and loads as it is.
    return before + "&" + kRedirectKey + fnd::percentEncode(payScheme + "://", fnd::kUrlUnreserved) +
           previous;
}

std::vector<std::string> qqChatAddresses(const std::string& url) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= url.size()) {
        // When no "&" is left, find returns npos and min cuts it to the text's end; start then
        // passes the size and the loop stops.
        const auto end = std::min(url.find('&', start), url.size());
        const std::string piece = url.substr(start, end - start);
        if (const auto at = piece.find("uin="); at != std::string::npos) {
            // Decoding before encoding again keeps an already escaped number from being escaped
            // twice.
            const std::string number = fnd::percentDecodeLeniently(piece.substr(at + 4));
            out.push_back("mqq://im/chat?chat_type=wpa&uin=" +
                          fnd::percentEncode(number, fnd::kUrlUnreserved) + "&version=1&src_type=web");
        }
        start = end + 1;
    }
    return out;
}

// Rebuilds the link with the caller's scheme inside its JSON: the decoded address loses each
// "prefix/?" and the rest is parsed as an object. If the rest is not a JSON object, an empty one
// takes its place, so the link still carries "fromAppUrlScheme" when a scheme is set.
std::string appLinkAddress(const std::string& url, const std::string& prefix,
                           const std::string& bundleScheme) {
    std::string text = fnd::percentDecodeLeniently(url);
    const std::string marker = prefix + "/?";
    // The search resumes at the same position because erasing moves the following text there.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
        text.erase(at, marker.size());
    fnd::Value object = dictionaryWithJsonString(text).value_or(fnd::Value::object());
    if (!object.is_object()) object = fnd::Value::object();
    if (!bundleScheme.empty()) object["fromAppUrlScheme"] = bundleScheme;
    const std::string json = dataTOjsonString(object).value_or("{}");
    return prefix + "/?" + fnd::percentEncode(json, fnd::kUrlQueryAllowed);
}

} // namespace navigation

NavigationOutcome decideNavigation(const NavigationInput& input, const NavigationEnvironment& env) {
    NavigationOutcome out;
    const std::string& url = input.request.URL;
    const bool main = input.mainFrame;

    // 1. The maker's sign-in page: the screen closes.
    if (main && !env.makerSignInUrl.empty() && url == env.makerSignInUrl) {
        out.popTop = true;
        return out;
    }
    // 2. A native page or tab.
    if (main && env.nativeRoute) {
        std::string link = url;
        if (!link.empty() && link.back() == '/') link.pop_back();
        if (auto route = env.nativeRoute(link)) {
            if (route->tab != NativeLinkRoute::kNoTab)
                out.selectTab = route->tab;
            else if (route->makePage)
                out.pushPage = route->makePage;
            // A known route ends the decision even if it names neither a tab nor a page.
            return out;
        }
    }
    // 3. Local-resource routing follows this decision.
    out.switchRouting = true;
    // 4. A bundle page stands in for the whole page.
    if (main && env.bundlePage) {
        if (auto local = env.bundlePage(url)) {
            out.loadInstead = webview::URLRequest(*local);
            return out;
        }
    }
    // 5. A followed link opens an extra window.
    if (main && input.type == webview::NavigationType::LinkActivated && env.openNewWindow) {
        out.openWindow = url;
        return out;
    }
    // 6. The screen's word.
    const std::string scheme = navigation::schemeOf(url);
    const auto word = env.delegateWord ? env.delegateWord(input.request) : std::nullopt;
    // The word has three values. None lets loadable schemes through and drops the rest without
    // handing them out; false stops here; true goes on to the payment and hand-off steps.
    if (!word) {
        if (isLoadableScheme(scheme)) out.policy = NavigationActionPolicy::Allow;
        return out;
    }
    if (!*word) return out;
    // 7. The payment page returns to the application.
    if (!env.payPrefix.empty() && !env.payScheme.empty() && url.rfind(env.payPrefix, 0) == 0) {
        // The rewritten address passes through this function again; without this exit it would be
        // rewritten and reloaded endlessly.
        if (contains(url, env.payScheme + "%3A%2F%2F")) {
            out.policy = NavigationActionPolicy::Allow;
            return out;
        }
        if (main) {
            webview::URLRequest instead(navigation::paymentAddress(url, env.payScheme));
            // The new request is built from an address alone, so the original headers have to be
            // copied over.
            instead.allHTTPHeaderFields = input.request.allHTTPHeaderFields;
            out.loadInstead = std::move(instead);
            out.becomesPaymentWindow = true;
            return out;
        }
    }
    // 8. Addresses for other programs.
    for (const auto& prefix : env.handOffPrefixes) {
        // The text may stand anywhere in the address, so even an https address that contains it
        // leaves the engine before step 9 could allow it.
        if (!contains(url, prefix)) continue;
        handToOtherProgram(out, url, input, env);
        return out;
    }
    // 9. What the engine does not load goes to the program that takes it.
    if (isLoadableScheme(scheme)) {
        out.policy = NavigationActionPolicy::Allow;
        return out;
    }
    handOff(out, url, input, env);
    return out;
}

} // namespace portico
