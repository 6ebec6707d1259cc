/*
 * Checks which addresses, origins, hosts and messages are accepted as the customer's. A policy is
 * built from a settings lookup plus a bundle folder, from a plain list of addresses, or by
 * current() from the installed settings, and is then asked about tables of examples. Web pages are
 * judged by scheme, host and port, file pages by where they really lie on disk. A message has to
 * pass for its frame and for the top page as well.
 */
#include "settings/CustomerSitePolicy.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "settings/GetPlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <stdlib.h>
#include <vector>

namespace portico {
namespace {

using fnd::Value;

class CustomerSitePolicyTest : public portico::testing::PorticoTest {
protected:
};

// The main address comes first, then the tabs in their order, with hosts in lower case. The
// javascript address and the tab without "btn_url" add no host.
TEST_F(CustomerSitePolicyTest, SitesComeFromMainUrlAndTabsWithTheirSchemeAndPort) {
    Value settings = {{"MainUrl", "https://WWW.Shop.example.com/index.html?x=1"},
                      {"Tabbar",
                       {{{"btn_url", "http://m.other.example.org:8080/tab"}},
                        {{"btn_url", "http://plain.example.net/"}},
                        {{"btn_url", "javascript:alert(1)"}},
                        {{"btn_txt", "no address"}}}}};
    // The settings must be installed before the lookup is asked, or there would be no addresses to
    // collect.
    testing::installSettings(settings);
    auto policy = CustomerSitePolicy::fromSettings(settingsLookup(), "");
    EXPECT_EQ(policy.hosts(),
              (std::vector<std::string>{"www.shop.example.com", "m.other.example.org", "plain.example.net"}));

    const std::vector<std::pair<const char*, bool>> origins = {
        {"https://www.shop.example.com", true},
        {"https://www.shop.example.com:443", true},
        {"https://a.b.www.shop.example.com", true},
        {"https://www.shop.example.com.", true},
        // An https site is not trusted over http, nor on another port.
        {"http://www.shop.example.com", false},
        {"https://www.shop.example.com:8443", false},
        {"https://shop.example.com", false}, // a parent domain is not the customer's
        {"https://xwww.shop.example.com", false},
        {"http://m.other.example.org:8080", true},
        {"http://m.other.example.org", false},
        {"https://m.other.example.org:8080", false},
        // A plain site on the default port also counts in its secure form, not the other way round.
        {"http://plain.example.net", true},
        {"https://plain.example.net", true},
        {"https://plain.example.net:8080", false},
        {"ftp://www.shop.example.com", false},
        {"portico-resource://bundle", true},
        {"null", false},
        {"file://", false},
        {"", false},
    };
    // No page address is given, so the origin has to decide alone; "null" then has nothing to
    // support it.
    for (const auto& [origin, allowed] : origins)
        EXPECT_EQ(policy.allowsFrame(origin, ""), allowed) << origin;

    EXPECT_TRUE(policy.allowsUrl("https://www.shop.example.com/a/b?c"));
    EXPECT_FALSE(policy.allowsUrl("http://www.shop.example.com/a/b?c"));
    // The host is what follows the "@", here evil.example. The customer's name in the query must
    // not count.
    EXPECT_FALSE(policy.allowsUrl("https://user@evil.example/?www.shop.example.com"));
    // The C++ literal holds one backslash. Browsers read it as a slash in web addresses, so the
    // host ends there and is evil.example; reading on to the "@" would find the customer's host
    // instead.
    EXPECT_FALSE(policy.allowsUrl("https://evil.example\\@www.shop.example.com/"));
    EXPECT_FALSE(policy.allowsUrl("about:blank"));
    // Local resources and style sheets go by host alone.
    EXPECT_TRUE(policy.allowsHost("WWW.shop.example.com."));
    EXPECT_FALSE(policy.allowsHost("example.com"));
}

// Only folders are created, so the accepted rows also show that a page need not exist to be
// judged.
TEST_F(CustomerSitePolicyTest, FilePagesCountOnlyInsideTheLocalFolders) {
    const std::string bundle = portico::testing::makeTempFolder("policy");
    for (const char* folder : {"LocalResource/deep", "LoadFail", "Other"})
        std::filesystem::create_directories(bundle + "/" + folder);
    const std::string root = "file://" + bundle;
    // This lookup knows "MainUrl" only and answers nothing for other keys, so the policy has one
    // web site besides the bundle folder.
    const auto policy = CustomerSitePolicy::fromSettings(
        [](std::string_view key) -> std::optional<Value> {
            return key == "MainUrl" ? std::optional<Value>("https://shop.example.com/") : std::nullopt;
        },
        bundle);

    // The path is judged after the query and fragment are cut, "%2e%2e" is decoded and ".." is
    // resolved: "LocalResource/../Other/page.html" is really in "Other". The folder itself is no
    // page inside it, and a file address that names a server is refused even when its path would
    // fit.
    const std::vector<std::pair<std::string, bool>> pages = {
        {root + "/LocalResource/page.html", true},
        {root + "/LocalResource/deep/page.html?x#y", true},
        {root + "/LoadFail/index.html", true},
        {root + "/Other/page.html", false},
        {root + "/LocalResource/../Other/page.html", false},
        {root + "/LocalResource/%2e%2e/Other/page.html", false},
        {root + "/LocalResource", false},
        {"file:///etc/passwd", false},
        {"file://server" + bundle + "/LocalResource/page.html", false},
        {"", false},
    };
    for (const auto& [page, allowed] : pages) {
        SCOPED_TRACE(page);
        // WebKit reports a file page's origin as "null": its address decides, as frame and as top page.
        EXPECT_EQ(policy.allowsFrame("null", page), allowed);
        EXPECT_EQ(policy.allowsUrl(page), allowed);
    }
    // A web page's frame can also have the origin "null", for instance when it is sandboxed. The
    // page address helps only for file pages, so the customer's own https address does not rescue
    // it.
    EXPECT_FALSE(policy.allowsFrame("null", "https://shop.example.com/"));
    std::filesystem::remove_all(bundle);
}

// The policy keeps its last decisions on addresses and origins; asked again (also after more
// questions than it keeps), it answers as the first time. A file page is decided afresh: a link
// inside the local folders that now leads elsewhere no longer counts.
TEST_F(CustomerSitePolicyTest, RepeatedQuestionsGetTheSameAnswers) {
    CustomerSitePolicy policy({"https://shop.example.com/", "http://other.example:8080/"});
    // The host must end with the customer's name, so "shop.example.com.evil" fails although it
    // begins with it. Letter case does not matter.
    const std::vector<std::pair<std::string, bool>> pages = {
        {"https://shop.example.com/a", true},      {"https://m.shop.example.com/", true},
        {"http://shop.example.com/", false},       {"https://shop.example.com:8443/", false},
        {"http://other.example:8080/x", true},     {"http://other.example/x", false},
        {"https://evil.example/", false},          {"portico-resource://bundle/p.html", true},
        {"https://shop.example.com.evil/", false}, {"not an address", false},
        {"https://SHOP.example.com/b", true},
    };
    const std::vector<std::pair<std::string, bool>> origins = {
        {"https://shop.example.com", true},
        {"https://evil.example", false},
        {"http://other.example:8080", true},
        {"http://other.example", false},
    };
    // The first round makes the decisions and the next two ask again, so an answer kept under the
    // wrong address would show up with its round number.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [page, allowed] : pages)
            EXPECT_EQ(policy.allowsUrl(page), allowed) << page << " in round " << round;
        for (const auto& [origin, allowed] : origins)
            EXPECT_EQ(policy.allowsFrame(origin, ""), allowed) << origin << " in round " << round;
    }

    const std::string bundle = portico::testing::makeTempFolder("policy");
    std::filesystem::create_directories(bundle + "/LocalResource");
    std::filesystem::create_directories(bundle + "/Other");
    // No lookup is given, so no customer site plays a part and the bundle's folders decide about
    // the file pages below.
    const auto local = CustomerSitePolicy::fromSettings({}, bundle);
    for (const char* file : {"/LocalResource/real.html", "/Other/page.html"})
        std::ofstream(bundle + file) << "<p>";
    const std::string link = bundle + "/LocalResource/page.html";
    std::filesystem::create_symlink(bundle + "/LocalResource/real.html", link);
    EXPECT_TRUE(local.allowsUrl("file://" + link));
    EXPECT_TRUE(local.allowsFrame("null", "file://" + link));
    // The old link has to go first, since create_symlink fails when the name exists. The address
    // then stays the same while its target moves to "Other", so an answer remembered from the
    // first two checks would be wrong.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(bundle + "/Other/page.html", link);
    EXPECT_FALSE(local.allowsUrl("file://" + link));
    EXPECT_FALSE(local.allowsFrame("null", "file://" + link));
    std::filesystem::remove_all(bundle);
}

TEST_F(CustomerSitePolicyTest, AMessageNeedsTheFrameAndTheTopPage) {
    CustomerSitePolicy policy({"https://shop.example.com/"});
    // The frame is given by its origin, the top page by its full address.
    struct Case {
        const char* origin;
        const char* top;
        bool allowed;
    };
    // Each side can fail alone: a good frame in a foreign page is refused, and so is a foreign
    // frame in a good page. An unknown top page, given as empty text, counts as foreign.
    const std::vector<Case> cases = {
        {"https://shop.example.com", "https://shop.example.com/index.html", true},
        {"https://m.shop.example.com", "https://shop.example.com/index.html", true},
        // The customer's frame (or the application's own page) inside another site's page.
        {"https://shop.example.com", "https://evil.example/framing.html", false},
        {"portico-resource://bundle", "https://evil.example/framing.html", false},
        {"https://shop.example.com", "", false},
        {"https://evil.example", "https://shop.example.com/index.html", false},
        {"portico-resource://bundle", "portico-resource://bundle/local.html", true},
    };
    // The middle value is the frame's own page address. It can stay empty because no origin here
    // is "null".
    for (const auto& c : cases)
        EXPECT_EQ(policy.allowsMessage({c.origin, "", c.top}), c.allowed) << c.origin << " in " << c.top;
}

TEST_F(CustomerSitePolicyTest, CurrentIsRebuiltOnlyWhenTheSettingsChange) {
    testing::installSettings(Value{{"MainUrl", "https://a.example.com/"}});
    auto first = CustomerSitePolicy::current();
    EXPECT_EQ(CustomerSitePolicy::current(), first); // the same policy, not a new one per call
    EXPECT_TRUE(first->allowsHost("a.example.com"));

    testing::installSettings(Value{{"MainUrl", "https://b.example.com/"}});
    auto second = CustomerSitePolicy::current();
    // Policies are compared by identity here, not by content; the host checks below show that the
    // content changed too.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->allowsHost("b.example.com"));
    EXPECT_FALSE(second->allowsHost("a.example.com"));

    // Even without a store current() gives a policy that can be asked, one with no hosts, so
    // callers need no special case.
    testing::resetSettings(); // no store: nobody's site
    EXPECT_TRUE(CustomerSitePolicy::current()->hosts().empty());
}

} // namespace
} // namespace portico
