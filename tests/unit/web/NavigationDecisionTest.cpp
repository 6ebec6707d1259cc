/*
 * Checks what is decided for a navigation in a web screen: the engine may load it, or it is
 * cancelled and something else happens, such as a tab change, a native page, another request or a
 * hand-over to another program. decideNavigation gets the request with its circumstances and an
 * environment of settings and callbacks, and the tests read the fields of the outcome it returns.
 * customer() supplies one complete environment, which a test changes where its case needs it. The
 * large table covers the single rules; the later tests cover repeated decisions and child frames.
 */
#include "web/NavigationDecision.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace portico {
namespace {

using webview::NavigationActionPolicy;
using webview::NavigationType;
constexpr auto Allow = NavigationActionPolicy::Allow;
constexpr auto Cancel = NavigationActionPolicy::Cancel;

// A customer whose list pages are native, whose third tab shows the list of shoes, with a payment
// page, configured hand-offs and another application's link prefix.
NavigationEnvironment customer() {
    NavigationEnvironment env;
    env.makerSignInUrl = "https://maker.example.net/api/appd/logind";
    // Only links under /list/ are native. The shoes link has both a tab and a page, so its row
    // shows that the tab wins; other lists have a page alone and are pushed. Tabs count from zero,
    // so 2 is the third.
    env.nativeRoute = [](const std::string& link) -> std::optional<NativeLinkRoute> {
        if (link.rfind("https://shop.example.com/list/", 0) != 0) return std::nullopt;
        NativeLinkRoute route;
        if (link == "https://shop.example.com/list/shoes") route.tab = 2;
        // The route carries a function instead of a finished page, so the controller need not be
        // built just to reach a decision.
        route.makePage = [] { return std::make_shared<ui::ViewController>(); };
        return route;
    };
    // An empty answer here or from nativeRoute means that the address is not claimed, and the
    // later rules still apply.
    env.bundlePage = [](const std::string& url) -> std::optional<std::string> {
        if (url == "https://shop.example.com/offline.html") return "portico-resource://bundle/offline.html";
        return std::nullopt;
    };
    // The rewriting of payment addresses needs the scheme as well as the prefix: with an empty
    // payScheme the payment page simply loads.
    env.payPrefix = "https://pay.example.com/";
    env.payScheme = "shoppay";
    env.handOffPrefixes = {"weixin://", "tel:", "mqqwpa://", "itms-apps://", "javascript:"};
    env.appLinkPrefix = "otherapp://open";
    // This scheme is written into links for otherapp, while payScheme goes into payment addresses;
    // the two differ here so that a mix-up would show.
    env.bundleScheme = "shopapp";
    env.ownSchemes = {"shoppay", "shopapp", "weixin", "itms-apps", "otherapp", "mqqwpa", "javascript"};
    // The word has three forms: true agrees, false vetoes, and no function at all is silence.
    // Silence still lets web pages load but starts no other program.
    env.delegateWord = [](const webview::URLRequest&) { return std::optional<bool>(true); };
    return env;
}

// One row of the large table: the navigation and a change to the environment, then the expected
// outcome. Rows are filled by position, so a field added or moved in the middle shifts the values
// after it. The defaults from policy on describe a plain load with no other effect.
struct Case {
    const char* name;
    std::string url;
    // This default holds only for rows that end before it. A {} in this place gives the enum's
    // zero value instead, so a row that depends on a followed link has to name LinkActivated.
    NavigationType type = NavigationType::LinkActivated;
    bool mainFrame = true;
    std::function<void(NavigationEnvironment&)> adjust = {};
    NavigationActionPolicy policy = Allow;
    std::optional<std::int64_t> tab = std::nullopt;
    bool push = false;
    bool pop = false;
    std::optional<std::string> window = std::nullopt;
    std::optional<std::string> instead = std::nullopt;
    // The lists are compared whole, so the number and the order of the addresses count.
    std::vector<std::string> external = {};
};

// Two hand-overs change the address. In the QQ row "uin=" is found inside "xuin=9" as well, so one
// link gives two mqq addresses, and the unrelated x=1 is dropped. In the otherapp row the query is
// decoded to {"a":1}, gains "fromAppUrlScheme" with the value "shopapp", and is encoded again in
// the indented JSON layout, which is where the %0A and %20 come from.
TEST(NavigationDecisionTest, TheChainInItsOrder) {
    auto noWord = [](NavigationEnvironment& env) { env.delegateWord = {}; };
    auto veto = [](NavigationEnvironment& env) {
        env.delegateWord = [](const webview::URLRequest&) { return std::optional<bool>(false); };
    };
    // The setting moves only followed links to a new window; forms and script navigations stay
    // where they are, or their pages would lose them.
    auto newWindows = [](NavigationEnvironment& env) { env.openNewWindow = true; };
    const std::vector<Case> cases = {
        {"maker sign-in closes the screen",
         "https://maker.example.net/api/appd/logind",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         true},
        {"native link that is also a tab: the tab",
         "https://shop.example.com/list/shoes",
         {},
         true,
         {},
         Cancel,
         2},
        {"trailing slash routed like the link",
         "https://shop.example.com/list/shoes/",
         {},
         true,
         {},
         Cancel,
         2},
        {"native link without a tab: pushed",
         "https://shop.example.com/list/hats",
         {},
         true,
         {},
         Cancel,
         {},
         true},
        {"a child frame never routes", "https://shop.example.com/list/shoes", {}, false},
        {"bundle page stands in and the original is cancelled",
         "https://shop.example.com/offline.html",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         "portico-resource://bundle/offline.html"},
        {"followed link with open_new_window",
         "https://shop.example.com/a.html",
         NavigationType::LinkActivated,
         true,
         newWindows,
         Cancel,
         {},
         false,
         false,
         "https://shop.example.com/a.html"},
        {"form with open_new_window stays", "https://shop.example.com/a.html", NavigationType::FormSubmitted,
         true, newWindows},
        {"script navigation with open_new_window stays", "https://shop.example.com/a.html",
         NavigationType::Other, true, newWindows},
        {"tel: handed over as the desktop's dialer",
         "tel:10086",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"tel:10086"}},
        {"tel: vetoed by the screen", "tel:10086", {}, true, veto, Cancel},
        {"no word from the screen: tel: stays and nothing opens", "tel:10086", {}, true, noWord, Cancel},
        {"no word from the screen: the web loads", "https://elsewhere.example.org/", {}, true, noWord},
        {"payment page gets the return address",
         "https://pay.example.com/h5?order=1&redirect_url=https%3A%2F%2Fshop.example.com%2Fdone",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         "https://pay.example.com/"
         "h5?order=1&&redirect_url=shoppay%3A%2F%2Fhttps%3A%2F%2Fshop.example.com%2Fdone"},
        {"payment page without a return address",
         "https://pay.example.com/h5?order=1",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         "https://pay.example.com/h5?order=1&redirect_url=shoppay%3A%2F%2F"},
        {"payment page that already returns", "https://pay.example.com/h5?redirect_url=shoppay%3A%2F%2Fdone"},
        {"payment page without the application's scheme",
         "https://pay.example.com/h5?order=1",
         {},
         true,
         [](NavigationEnvironment& env) { env.payScheme.clear(); }},
        {"configured prefix of another program",
         "weixin://dl/business?t=1",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"weixin://dl/business?t=1"}},
        {"configured prefix anywhere in a web address",
         "https://shop.example.com/go?to=itms-apps://app/1",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"https://shop.example.com/go?to=itms-apps://app/1"}},
        {"QQ chat: each uin parsed and encoded",
         "mqqwpa://im/chat?chat_type=wpa&uin=123%204&x=1&xuin=9",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"mqq://im/chat?chat_type=wpa&uin=123%204&version=1&src_type=web",
          "mqq://im/chat?chat_type=wpa&uin=9&version=1&src_type=web"}},
        {"another application's link carries our scheme",
         "otherapp://open/?%7B%22a%22%3A1%7D",
         {},
         true,
         [](NavigationEnvironment& e) { e.handOffPrefixes.push_back("otherapp://"); },
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"otherapp://open/"
          "?%7B%0A%20%20%22a%22%20:%201,%0A%20%20%22fromAppUrlScheme%22%20:%20%22shopapp%22%0A%7D"}},
        {"javascript: never handed over, even when configured", "javascript:alert(1)", {}, true, {}, Cancel},
        {"file: loads in the engine, never handed over", "file:///etc/passwd"},
        {"about:blank frame stays", "about:blank", NavigationType::Other, false},
        {"data: frame stays", "data:text/html,<p>x</p>", NavigationType::Other, false},
        {"blob: stays", "blob:https://shop.example.com/1", NavigationType::Other, false},
        {"sms: of no configured prefix goes to the program",
         "sms:10086",
         {},
         true,
         {},
         Cancel,
         {},
         false,
         false,
         {},
         {},
         {"sms:10086"}},
        {"unknown scheme goes nowhere", "foo:bar", {}, true, {}, Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new environment, so one row's adjustment can't reach the next.
        NavigationEnvironment env = customer();
        if (c.adjust) c.adjust(env);
        webview::URLRequest request(c.url);
        request.setValue("token", "X-Shop");
        const auto out = decideNavigation({request, c.type, c.mainFrame}, env);
        EXPECT_EQ(out.policy, c.policy);
        EXPECT_EQ(out.selectTab, c.tab);
        // A function can't be compared with another, so only its presence is checked.
        EXPECT_EQ(static_cast<bool>(out.pushPage), c.push);
        EXPECT_EQ(out.popTop, c.pop);
        EXPECT_EQ(out.openWindow, c.window);
        // The request is reduced to its address, and a missing one stays missing, so a row without
        // a replacement compares cleanly instead of reading an empty optional.
        EXPECT_EQ(out.loadInstead ? std::optional<std::string>(out.loadInstead->URL) : std::nullopt,
                  c.instead);
        EXPECT_EQ(out.openExternally, c.external);
    }
}

TEST(NavigationDecisionTest, TheRewrittenPaymentAddressLoadsAsItIsWithItsHeaders) {
    auto env = customer();
    webview::URLRequest request("https://pay.example.com/h5?order=7");
    // The method differs from the expected GET, so the check below shows that the replacement
    // doesn't take it over, while the header is carried along.
    request.HTTPMethod = "POST";
    request.setValue("token", "X-Shop");
    const auto first = decideNavigation({request, NavigationType::LinkActivated, true}, env);
    ASSERT_TRUE(first.loadInstead);
    EXPECT_TRUE(first.becomesPaymentWindow);
    EXPECT_EQ(first.loadInstead->HTTPMethod, "GET");
    EXPECT_EQ(first.loadInstead->valueForHTTPHeaderField("X-Shop"), "token");
    // Decided again, the new address loads unchanged: no rewriting without end.
    const auto again = decideNavigation({*first.loadInstead, NavigationType::Other, true}, env);
    // The address now has a redirect_url that begins with the application's scheme, and that is
    // what stops a second rewriting.
    EXPECT_EQ(again.policy, Allow);
    EXPECT_FALSE(again.movesWholeView());
}

// A child frame (an advertisement, say) that navigates itself to a mail, phone or message address
// starts no other program unless the user's own action started the navigation.
TEST(NavigationDecisionTest, AChildFrameHandsAddressesOutOnlyOnTheUsersAction) {
    auto env = customer();
    // Inside this test the name hides the larger Case above; these rows vary only the address, the
    // frame and the gesture.
    struct Case {
        const char* url;
        bool mainFrame;
        bool userGesture;
        bool handedOut;
    };
    // The last row has no gesture but comes from the main frame, which is enough by itself. The
    // mail and phone addresses appear with and without a gesture, so the gesture alone makes the
    // difference in a child frame.
    for (const auto& c : std::vector<Case>{{"mailto:victim@example.com", false, false, false},
                                           {"sms:10086", false, false, false},
                                           {"tel:10086", false, false, false},
                                           {"mailto:victim@example.com", false, true, true},
                                           {"tel:10086", false, true, true},
                                           {"mailto:victim@example.com", true, false, true}}) {
        SCOPED_TRACE(std::string(c.url) + (c.mainFrame ? " main" : " child") + (c.userGesture ? " tapped" : ""));
        const auto out = decideNavigation(
            {webview::URLRequest(c.url), NavigationType::Other, c.mainFrame, c.userGesture}, env);
        EXPECT_EQ(!out.openExternally.empty(), c.handedOut);
        // Both outcomes cancel the navigation: an address that is not handed out is dropped, not
        // loaded into the frame.
        EXPECT_EQ(out.policy, Cancel);
    }
}

TEST(NavigationDecisionTest, OnlyAChildFrameThatIsNotVetoedLoadsAndNothingMovesTheView) {
    auto env = customer();
    // Without this the plain a.html link would load in the main frame too, and its pass here would
    // say nothing about child frames.
    env.openNewWindow = true;
    // In the main frame each of these is cancelled, in turn for the sign-in, a native page, a
    // bundle page, a new window and a payment. Here only the frame differs, so the load has to
    // come from that.
    for (const char* url : {"https://maker.example.net/api/appd/logind", "https://shop.example.com/list/hats",
                            "https://shop.example.com/offline.html", "https://shop.example.com/a.html",
                            "https://pay.example.com/h5?order=1"}) {
        SCOPED_TRACE(url);
        const auto out =
            decideNavigation({webview::URLRequest(url), NavigationType::LinkActivated, false}, env);
        EXPECT_FALSE(out.movesWholeView());
        EXPECT_EQ(out.policy, Allow);
    }
}

} // namespace
} // namespace portico
