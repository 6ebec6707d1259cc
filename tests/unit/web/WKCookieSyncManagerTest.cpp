/*
 * Checks how cookies from the shared jar are copied into a hidden web page as script. The first
 * two tests compare the text built by cookieScript() character by character. The other two drive
 * the shared manager: setCookie() reads the manager's url, builds a web view with the manager's
 * process pool, and evaluates the script once the page has finished loading, which the tests act
 * out through a fake engine.
 */
#include "web/WKCookieSyncManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/CookieJar.h"
#include "platform/webview/WebViewConfiguration.h"
#include "platform/webview/testing/FakeEngine.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

// Builds a cookie for shop.example.com and leaves path, secure and hostOnly at their defaults, so
// a test sets only the attribute it is about.
net::Cookie cookie(std::string name, std::string value, bool httpOnly = false) {
    net::Cookie c;
    c.name = std::move(name);
    c.value = std::move(value);
    c.domain = "shop.example.com";
    c.httpOnly = httpOnly;
    return c;
}

class WKCookieSyncManagerTest : public portico::testing::PorticoTest {};

TEST_F(WKCookieSyncManagerTest, ScriptSetsEachScriptVisibleCookieForOneDay) {
    // The first value holds a single quote, a backslash and a real newline, the characters most
    // likely to break a JavaScript string literal.
    std::string script = WKCookieSyncManager::cookieScript(
        {cookie("sid", "a'b\\c\nd"), cookie("token", "secret", true), cookie("lang", "zh")});
    EXPECT_NE(script.find("function setCookie("), std::string::npos);
    EXPECT_NE(script.find("function getCookie("), std::string::npos);
    EXPECT_NE(script.find("function delCookie("), std::string::npos);
    // The match starts at the brace that closes the last helper function, and adding 1 skips it,
    // so the text begins at the first call.
    auto calls = script.substr(script.find("}setCookie(") + 1);
    // In this raw string the backslashes are literal: the script holds a doubled backslash and the
    // two characters \n, while the single quote needs no escape between double quotes.
    EXPECT_EQ(calls, R"(setCookie("sid","a'b\\c\nd",1,";path=/");setCookie("lang","zh",1,";path=/");)");
    EXPECT_EQ(script.find("secret"), std::string::npos); // an HttpOnly cookie never reaches scripts

    std::string none = WKCookieSyncManager::cookieScript({});
    // The opening quote tells a call from the helper's definition, which is present even with no
    // cookies.
    EXPECT_EQ(none.find("setCookie(\""), std::string::npos);
}

TEST_F(WKCookieSyncManagerTest, CopiedCookiesKeepTheirPathDomainAndSecureFlag) {
    net::Cookie wide = cookie("wide", "1");
    // Only a cookie that is not host-only gets a domain attribute; the other two also have a
    // domain, but their expected calls leave it out.
    wide.hostOnly = false;
    wide.domain = "example.com";
    net::Cookie deep = cookie("deep", "2");
    deep.path = "/account";
    net::Cookie safe = cookie("safe", "3");
    safe.secure = true;
    std::string script = WKCookieSyncManager::cookieScript({wide, deep, safe});
    auto calls = script.substr(script.find("}setCookie(") + 1);
    EXPECT_EQ(calls, R"(setCookie("wide","1",1,";path=/;domain=example.com");)"
                     R"(setCookie("deep","2",1,";path=/account");)"
                     R"(setCookie("safe","3",1,";path=/;secure");)");
}

// The copy runs after every finished load; with no address to load, no hidden web view is built.
TEST_F(WKCookieSyncManagerTest, NoHiddenWebViewWithoutAnAddress) {
    auto manager = WKCookieSyncManager::sharedWKCookieSyncManager();
    manager->setCookie();
    manager->setCookie();
    EXPECT_FALSE(manager->webView);
}

TEST_F(WKCookieSyncManagerTest, HiddenPageGetsOnlyItsOwnCookies) {
    fnd::testing::ScopedVirtualScheduler sched;
    auto& jar = net::CookieJar::shared();
    jar.setCookieFromHeader("https://shop.example.com/", "sid=1");
    jar.setCookieFromHeader("https://shop.example.com/", "session=2; HttpOnly");
    jar.setCookieFromHeader("https://other.example.org/", "foreign=3");
    jar.setCookieFromHeader("https://shop.example.com/", "safe=4; Secure");

    auto manager = WKCookieSyncManager::sharedWKCookieSyncManager();
    auto pool = manager->processPool();
    EXPECT_EQ(manager->processPool(), pool);

    manager->url = "https://shop.example.com/";
    manager->setCookie();
    ASSERT_TRUE(manager->webView);
    EXPECT_EQ(manager->webView->configuration().processPool, pool);
    auto* engine = webview::testing::FakeEngine::of(*manager->webView);
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->loadedRequests.size(), 1u);
    // The load is played by hand, stage by stage, and runPending() then runs the queued work
    // before the scripts are counted.
    engine->startLoad("https://shop.example.com/");
    engine->commitLoad();
    engine->finishLoad();
    sched->runPending();
    auto scripts = engine->evaluatedScripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find(R"(setCookie("sid","1",1,";path=/");)"), std::string::npos);
    EXPECT_NE(scripts[0].find(R"(setCookie("safe","4",1,";path=/;secure");)"), std::string::npos);
    // The session cookie is left out because it is HttpOnly, the foreign one because it belongs to
    // another host.
    EXPECT_EQ(scripts[0].find("session"), std::string::npos);
    EXPECT_EQ(scripts[0].find("foreign"), std::string::npos);

    // Each copy replaces the hidden web view.
    auto first = manager->webView;
    manager->setCookie();
    EXPECT_NE(manager->webView, first);

    // A page over http never gets the Secure cookie.
    manager->url = "http://shop.example.com/";
    manager->setCookie();
    // The engine has to be fetched again, since setCookie() has just put a new web view in place.
    auto* plain = webview::testing::FakeEngine::of(*manager->webView);
    plain->startLoad("http://shop.example.com/");
    plain->commitLoad();
    plain->finishLoad();
    sched->runPending();
    ASSERT_EQ(plain->evaluatedScripts().size(), 1u);
    // Finding sid shows that the copy did run, so the missing Secure cookie is not just an empty
    // script.
    EXPECT_NE(plain->evaluatedScripts()[0].find(R"("sid")"), std::string::npos);
    EXPECT_EQ(plain->evaluatedScripts()[0].find("safe"), std::string::npos);
}

} // namespace
} // namespace portico
