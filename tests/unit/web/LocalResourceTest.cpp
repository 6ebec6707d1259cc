/*
 * Checks how web addresses are answered with files from the bundle's LocalResource folder. A
 * replacement map pairs address patterns with file names; a lookup accepts an address on a
 * customer's host, matches what follows the host and gives a file only if it exists inside the
 * folder. The same files have portico-resource addresses, which are turned back into paths under
 * the same limit. The fixture builds a small bundle folder for each test and removes it
 * afterwards.
 */
#include "web/LocalResource.h"
#include "helpers/TempFolder.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Files.h"
#include "platform/webview/testing/FakeEngine.h"
#include "web/LocalResourceSchemeHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace portico {
namespace {

TEST(WildcardMatch, Table) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // The pattern has to cover the whole text: "*" stands for a run of characters, even an empty
    // one, and "?" for exactly one. "/x*y*z" fits "/xaaybbz" with "aa" and "bb" in the gaps, but
    // not "/xaaybb", where no z is left for the end.
    const std::vector<Case> cases = {
        {"/index.html*", "/index.html", true},
        {"/index.html*", "/index.html?a=1", true},
        {"/index.html*", ":8080/index.html", false}, // a port starts the tail
        {"/app.js", "/static/app.js", false},        // the whole tail must match
        {"*/app.js", "/static/app.js", true},
        {"/a?c", "/abc", true},
        {"/a?c", "/ac", false},
        {"/a?c", "/a中c", true}, // one character, not one byte
        {"/A.html", "/a.html", false},
        {"*", "", true},
        {"", "", true},
        {"/x*y*z", "/xaaybbz", true},
        {"/x*y*z", "/xaaybb", false},
        {"/a*", "/a*b", true}, // a "*" in the text is an ordinary character
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

class LocalResourceTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        dir = portico::testing::makeTempFolder("res");
        std::filesystem::create_directories(dir + "/LocalResource/pages");
        ASSERT_TRUE(fnd::writeFileAtomically(dir + "/LocalResource/pages/index.html", "<p>local</p>").ok());
        ASSERT_TRUE(fnd::writeFileAtomically(dir + "/LocalResource/app.js", "var x=1;").ok());
        // This file lies beside LocalResource, so "../secret.txt" names a real file and its
        // refusal can't be put down to a missing one.
        ASSERT_TRUE(fnd::writeFileAtomically(dir + "/secret.txt", "no").ok());
    }
    void TearDown() override {
        PorticoTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(LocalResourceTest, ReplacementFileTable) {
    // The keys are patterns for the part of an address after the host, and the values are paths
    // relative to LocalResource. "loadFail" is a key of another kind: its file exists, yet it is
    // absent from the routes expected below.
    auto map = LocalResourceMap::parse(R"({
        "/index.html*": "pages/index.html",
        "*/app.js": "app.js",
        "/escape.js": "../secret.txt",
        "/missing.js": "nothing.js",
        "/shop/index.html": "pages/index.html",
        "loadFail": "pages/index.html"
    })");
    ASSERT_TRUE(map);
    fnd::Bundle bundle(dir);
    // A policy made from one address also admits hosts below it, as the row for m.shop.example.com
    // shows.
    CustomerSitePolicy hosts({"https://shop.example.com/"});
    const std::string page = dir + "/LocalResource/pages/index.html";
    const std::string script = dir + "/LocalResource/app.js";
    struct Case {
        const char* url;
        ReplacementMatch match;
        std::optional<std::string> file;
    };
    // For Wildcard the query belongs to the tail, so "/index.html?from=app" fits "/index.html*".
    // With a port the tail is ":8443/index.html", which doesn't begin with the slash the pattern
    // wants. WholePage compares the tail with the key exactly, so even a short "?a" makes it miss.
    const std::vector<Case> cases = {
        {"https://shop.example.com/index.html?from=app", ReplacementMatch::Wildcard, page},
        {"https://m.shop.example.com/index.html", ReplacementMatch::Wildcard, page},
        {"https://shop.example.com:8443/index.html", ReplacementMatch::Wildcard, std::nullopt},
        {"https://shop.example.com/static/app.js", ReplacementMatch::Wildcard, script},
        // The tail comes from the parsed address, not from the last place the host name appears.
        {"https://shop.example.com/x?next=https://shop.example.com/index.html", ReplacementMatch::Wildcard,
         std::nullopt},
        {"https://evil.example.net/index.html", ReplacementMatch::Wildcard,
         std::nullopt}, // not the customer's
        {"ftp://shop.example.com/index.html", ReplacementMatch::Wildcard, std::nullopt},
        {"https://shop.example.com/escape.js", ReplacementMatch::Wildcard,
         std::nullopt}, // outside the folder
        {"https://shop.example.com/missing.js", ReplacementMatch::Wildcard, std::nullopt},
        {"https://shop.example.com/shop/index.html", ReplacementMatch::WholePage, page},
        {"https://shop.example.com/shop/index.html?a", ReplacementMatch::WholePage,
         std::nullopt},                                                                        // exact only
        {"https://shop.example.com/static/app.js", ReplacementMatch::WholePage, std::nullopt}, // no ".html"
    };
    for (const auto& c : cases)
        EXPECT_EQ(replacementFileForUrl(*map, c.url, hosts, bundle, c.match), c.file) << c.url;

    // What the engine routes: keys whose files exist inside the folder, as local addresses.
    EXPECT_EQ(map->routes(bundle), (std::vector<std::pair<std::string, std::string>>{
                                       {"*/app.js", "portico-resource://bundle/app.js"},
                                       {"/index.html*", "portico-resource://bundle/pages/index.html"},
                                       {"/shop/index.html", "portico-resource://bundle/pages/index.html"}}));

    // Only a JSON object makes a map; an array is refused just like broken text.
    EXPECT_FALSE(LocalResourceMap::parse("[1]"));
    EXPECT_FALSE(LocalResourceMap::parse("{broken"));
    EXPECT_FALSE(LocalResourceMap::read(bundle)); // no replace.txt in this bundle
}

TEST_F(LocalResourceTest, SchemeServesOnlyFilesOfTheFolder) {
    fnd::Bundle bundle(dir);
    EXPECT_EQ(localResourceUrl("pages/index.html"), "portico-resource://bundle/pages/index.html");
    // The query and the fragment are dropped before the path is looked up.
    EXPECT_EQ(localResourceFileForUrl("portico-resource://bundle/pages/index.html?x#y", bundle),
              dir + "/LocalResource/pages/index.html");
    EXPECT_EQ(localResourceFileForUrl(localResourceUrl("pages/index.html"), bundle),
              dir + "/LocalResource/pages/index.html");
    // A name with blanks, path punctuation and Chinese comes back to the same file.
    ASSERT_TRUE(fnd::writeFileAtomically(dir + "/LocalResource/a b(1)+中.js", "1").ok());
    // The blank and each UTF-8 byte of the Chinese character are escaped (E4 B8 AD), while the
    // parentheses and the plus sign stay. The plus must not be read back as a blank, or the file
    // would not be found.
    EXPECT_EQ(localResourceUrl("a b(1)+中.js"), "portico-resource://bundle/a%20b(1)+%E4%B8%AD.js");
    EXPECT_EQ(localResourceFileForUrl(localResourceUrl("a b(1)+中.js"), bundle),
              dir + "/LocalResource/a b(1)+中.js");
    // The second address spells the two dots as %2e%2e, so the folder check has to hold for the
    // decoded path. A directory, another host, another scheme and a missing file give nothing
    // either.
    for (const char* bad :
         {"portico-resource://bundle/../secret.txt", "portico-resource://bundle/%2e%2e/secret.txt",
          "portico-resource://bundle/pages", "portico-resource://other/app.js", "https://bundle/app.js",
          "portico-resource://bundle/none.js"})
        EXPECT_FALSE(localResourceFileForUrl(bad, bundle)) << bad;
    // The extension is compared without regard to case, and an unknown one falls back to the
    // general binary type.
    EXPECT_EQ(mimeTypeForPath("a/B.HTML"), "text/html");
    EXPECT_EQ(mimeTypeForPath("x.bin"), "application/octet-stream");
}

} // namespace
} // namespace portico
