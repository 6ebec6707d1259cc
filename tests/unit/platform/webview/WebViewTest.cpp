// The web view's own decisions, against the fake engine.
#include "platform/webview/WebView.h"
#include "helpers/PorticoTest.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/webview/ScriptLiteral.h"
#include "platform/webview/testing/FakeEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace portico::webview {
namespace {

using testing::FakeEngine;

// Gives each test a web view on the fake engine and a virtual scheduler, so that answers delivered
// through the main queue arrive when the test runs the queue and not before.
class WebViewTest : public portico::testing::PorticoTest {
protected:
    // The configuration is taken by value, but its user content controller is held through a
    // pointer. A test that passes a copy can therefore go on changing handlers and scripts through
    // its own configuration, and the web view sees it.
    std::shared_ptr<WebView> make(WebViewConfiguration configuration = WebViewConfiguration()) {
        return std::make_shared<WebView>(ui::Rect(0, 0, 320, 480), std::move(configuration));
    }

    fnd::testing::ScopedVirtualScheduler scheduler;
};

TEST_F(WebViewTest, ScriptMessagesReachOnlyTheHandlersTheyMayReach) {
    WebViewConfiguration configuration;
    std::vector<ScriptMessage> bridge, secret;
    // The two kinds of registration differ in which envelopes they accept: a relayed handler takes
    // those marked relayed, a plain one those marked as not relayed. A message relayed for pages
    // thus never reaches "secret".
    ASSERT_TRUE(configuration.userContentController->addRelayedScriptMessageHandler(
        [&](const ScriptMessage& m) { bridge.push_back(m); }, "bridge"));
    ASSERT_TRUE(configuration.userContentController->addScriptMessageHandler(
        [&](const ScriptMessage& m) { secret.push_back(m); }, "secret"));
    auto webView = make(configuration);
    auto* engine = FakeEngine::of(*webView);
    ASSERT_NE(engine, nullptr);

    const fnd::Value body = {{"methodName", "getVersion"}};
    // An envelope as the engine delivers it, with the number of messages each of the two handlers
    // should have received afterwards.
    struct Case {
        std::string name;
        fnd::Value envelope;
        std::size_t bridgeCount, secretCount;
    };
    // The first three rows are well formed and differ in name and relayed flag. The others break
    // one thing at a time: the origin is absent, the origin is a number, top is a string, relayed
    // is absent, the envelope is no object. A malformed envelope is dropped whole; no field is
    // filled in with a default.
    const std::vector<Case> cases = {
        {"bridge",
         {{"body", body}, {"origin", "https://a.example"}, {"top", false}, {"relayed", true}},
         1,
         0},
        {"secret", {{"body", body}, {"origin", "https://a.example"}, {"top", true}, {"relayed", true}}, 0, 0},
        {"secret",
         {{"body", body}, {"origin", "https://a.example"}, {"top", true}, {"relayed", false}},
         0,
         1},
        {"bridge", {{"body", body}, {"top", true}, {"relayed", true}}, 0, 0},
        {"bridge", {{"body", body}, {"origin", 7}, {"top", true}, {"relayed", true}}, 0, 0},
        {"bridge",
         {{"body", body}, {"origin", "https://a.example"}, {"top", "yes"}, {"relayed", true}},
         0,
         0},
        {"bridge", {{"body", body}, {"origin", "https://a.example"}, {"top", true}}, 0, 0},
        {"bridge", "just a text", 0, 0},
    };
    for (const auto& c : cases) {
        bridge.clear();
        secret.clear();
        // True means that the engine knows a handler of this name. It says nothing about delivery,
        // since the dropped envelopes return true as well.
        EXPECT_TRUE(engine->postEnvelope(c.name, c.envelope));
        EXPECT_EQ(bridge.size(), c.bridgeCount) << c.envelope.dump();
        EXPECT_EQ(secret.size(), c.secretCount) << c.envelope.dump();
    }
    bridge.clear();
    // Here the fake engine builds the envelope from the origin and the main-frame flag, and the
    // checks below follow these values into the ScriptMessage fields.
    engine->postMessage("bridge", body, "http://127.0.0.1:8787", false);
    ASSERT_EQ(bridge.size(), 1u);
    EXPECT_EQ(bridge[0].name, "bridge");
    EXPECT_EQ(bridge[0].body, body);
    EXPECT_EQ(bridge[0].frameOrigin, "http://127.0.0.1:8787");
    EXPECT_FALSE(bridge[0].isMainFrame);
    EXPECT_EQ(bridge[0].webView, webView.get());
    EXPECT_FALSE(engine->postMessage("unknown", body)); // the engine knows no such handler
}

TEST_F(WebViewTest, HandlerAndScriptChangesReachTheEngine) {
    WebViewConfiguration configuration;
    // This is the controller the web view will share, so the changes made after make() reach an
    // engine that already exists.
    auto& content = *configuration.userContentController;
    content.addScriptMessageHandler([](const ScriptMessage&) {}, "a");
    auto webView = make(configuration);
    auto* engine = FakeEngine::of(*webView);
    EXPECT_EQ(engine->handlerNames, std::vector<std::string>{"a"});

    EXPECT_FALSE(content.addRelayedScriptMessageHandler([](const ScriptMessage&) {}, "a")); // taken
    // A handler needs a name; an empty one is refused just like one that is taken.
    EXPECT_FALSE(content.addScriptMessageHandler([](const ScriptMessage&) {}, ""));
    content.addRelayedScriptMessageHandler([](const ScriptMessage&) {}, "b");
    content.addUserScript(UserScript("x()", UserScriptInjectionTime::AtDocumentEnd, true));
    content.removeScriptMessageHandlerForName("a");
    EXPECT_EQ(engine->handlerNames, std::vector<std::string>{"b"});
    ASSERT_EQ(engine->userScripts.size(), 1u);
    EXPECT_EQ(engine->userScripts[0].source, "x()");
    // Three changes took effect after the web view was made: "b" added, the script added, "a"
    // removed. The two refused registrations do not trouble the engine.
    EXPECT_EQ(engine->userContentUpdates, 3);

    // A handler may remove itself while it runs.
    content.removeAllScriptMessageHandlers();
    int calls = 0;
    content.addRelayedScriptMessageHandler(
        [&](const ScriptMessage&) {
            ++calls;
            // This drops the registration whose callback is running at this moment, so delivery
            // must not depend on the entry still being in the controller.
            content.removeScriptMessageHandlerForName("self");
        },
        "self");
    EXPECT_TRUE(engine->postMessage("self", 1));
    // The name left the engine during the first message, so the second finds no handler and calls
    // stays at 1.
    EXPECT_FALSE(engine->postMessage("self", 2));
    EXPECT_EQ(calls, 1);
}

// Answers navigation decisions in one of three ways, at once with Allow, later through held, or
// not at all, and records the navigation callbacks in the order they arrive.
class Delegate : public NavigationDelegate {
public:
    std::vector<std::string> events;
    // Handlers kept here stay unanswered until the test calls them, which it may do more than
    // once.
    std::vector<DecisionHandler<NavigationActionPolicy>> held;
    bool hold = false;
    bool drop = false;
    void decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                         DecisionHandler<NavigationActionPolicy> handler) override {
        // Returning lets the last copy of the handler go without a call, and that is what the web
        // view turns into Cancel. Drop is checked before hold, so it wins when both are set.
        if (drop) return; // never answered
        if (hold)
            held.push_back(std::move(handler));
        else
            handler(NavigationActionPolicy::Allow);
    }
    void didStartProvisionalNavigation(WebView&) override { events.push_back("start"); }
    void didCommitNavigation(WebView&) override { events.push_back("commit"); }
    void didFinishNavigation(WebView&) override { events.push_back("finish"); }
    void didFailProvisionalNavigation(WebView&, const fnd::Error& e) override {
        events.push_back("failProvisional " + std::to_string(e.code));
    }
};

TEST_F(WebViewTest, NavigationDecisions) {
    auto webView = make();
    auto* engine = FakeEngine::of(*webView);

    // No delegate: navigations go on; responses only when the engine can show them.
    EXPECT_EQ(**engine->decideNavigationAction("https://a.example/"), NavigationActionPolicy::Allow);
    NavigationResponse pdf;
    pdf.canShowMIMEType = false;
    EXPECT_EQ(**engine->decideNavigationResponse(pdf), NavigationResponsePolicy::Cancel);
    // A default response counts as one the engine can show, so it is allowed where the one above
    // is cancelled.
    EXPECT_EQ(**engine->decideNavigationResponse(NavigationResponse{}), NavigationResponsePolicy::Allow);

    auto delegate = std::make_shared<Delegate>();
    // The web view does not keep its delegate alive; the test's pointer is what does, and the
    // reset further down relies on that.
    webView->setNavigationDelegate(delegate);

    // A dropped decision cancels rather than leaving the load hanging.
    delegate->drop = true;
    EXPECT_EQ(**engine->decideNavigationAction("https://a.example/x"), NavigationActionPolicy::Cancel);

    // A decision answered later starts the load then; a second answer changes nothing.
    delegate->drop = false;
    delegate->hold = true;
    auto answer = engine->navigate("https://a.example/later");
    // While the decision is held there is neither a policy nor any navigation event; the load has
    // not begun.
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(delegate->events.empty());
    delegate->held[0](NavigationActionPolicy::Allow);
    // The first answer stands. Were the second one taken, the policy would read Cancel and the
    // events below would not show a finished load.
    delegate->held[0](NavigationActionPolicy::Cancel);
    EXPECT_EQ(**answer, NavigationActionPolicy::Allow);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "commit", "finish"}));
    EXPECT_EQ(webView->URL(), "https://a.example/later");

    // A delegate that has gone is not called.
    delegate.reset();
    // hold is still set, so a delegate that was still being called would leave this decision open.
    // Getting Allow at once shows that the web view has gone back to its default.
    EXPECT_EQ(**engine->decideNavigationAction("https://a.example/y"), NavigationActionPolicy::Allow);
}

TEST_F(WebViewTest, ObservationsFollowTheirTokens) {
    auto webView = make();
    auto* engine = FakeEngine::of(*webView);
    std::vector<double> progress;
    int backChanges = 0;
    auto token = webView->observe(WebViewProperty::EstimatedProgress,
                                  [&](WebView& v) { progress.push_back(v.estimatedProgress()); });
    auto back = webView->observe(WebViewProperty::CanGoBack, [&](WebView&) { ++backChanges; });
    // Declared ahead of the observation so that the callback can capture it by reference and reset
    // it.
    ObservationToken once;
    int onceCalls = 0;
    once = webView->observe(WebViewProperty::EstimatedProgress, [&](WebView&) {
        ++onceCalls;
        // Ending an observation from inside its own callback must not upset the round of
        // notifications under way: the other observer still gets 0.3 and then 0.7.
        once.reset(); // ends itself while being told
    });

    engine->setProgress(0.3);
    engine->setProgress(0.7);
    EXPECT_EQ(progress, (std::vector<double>{0.3, 0.7}));
    EXPECT_EQ(onceCalls, 1);

    token.reset();
    engine->setProgress(1.0);
    // 1.0 came after the reset, so the list stays at the two earlier values.
    EXPECT_EQ(progress.size(), 2u);

    // The arguments are the pages behind, the current page and the pages ahead. The first call
    // turns CanGoBack from false to true; the second leaves it true with a longer list, so no one
    // is told.
    engine->setHistory({"https://a.example/1"}, "https://a.example/2", {});
    engine->setHistory({"https://a.example/1", "https://a.example/2"}, "https://a.example/3", {});
    EXPECT_EQ(backChanges, 1); // told only when it changes
    EXPECT_TRUE(webView->canGoBack());

    // The oldest page of the history, as the web container's "back home" asks for it.
    webView->goToBackForwardListItem(webView->backForwardList().backList.front());
    EXPECT_EQ(webView->URL(), "https://a.example/1");
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_EQ(backChanges, 2);
    webView->goBack(); // nothing to go back to: the engine is not asked
    // The jump to a list item goes to the engine by another call, so it does not count here
    // either.
    EXPECT_EQ(engine->goBackCount, 0);
}

TEST_F(WebViewTest, ScriptsAndPanels) {
    auto webView = make();
    auto* engine = FakeEngine::of(*webView);

    // The optional separates "not answered yet" from an answer, and the Result inside it separates
    // success from an error.
    std::optional<fnd::Result<fnd::Value>> agent;
    webView->evaluateJavaScript("navigator.userAgent",
                                [&](fnd::Result<fnd::Value> r) { agent = std::move(r); });
    EXPECT_FALSE(agent.has_value()); // answered on the main queue, never during the call
    scheduler->runPending();
    ASSERT_TRUE(agent.has_value() && agent->ok());
    EXPECT_EQ(**agent, engine->engineUserAgent);

    std::optional<fnd::Result<fnd::Value>> refused;
    // Arguments are passed by name, so they must form an object; an array is refused. The refusal
    // also arrives through the queue, as a normal answer would.
    webView->callAsyncJavaScript("return 1;", fnd::Value::array({1}),
                                 [&](fnd::Result<fnd::Value> r) { refused = std::move(r); });
    scheduler->runPending();
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok());

    webView->callAsyncJavaScript("f(a)", {{"a", "it's"}});
    // The user agent script and this call make two. The refused call never got to the engine, or
    // there would be three.
    ASSERT_EQ(engine->scriptCalls.size(), 2u);
    EXPECT_TRUE(engine->scriptCalls[1].isFunctionCall);
    // The text with its quote travels as a value beside the script, not pasted into it.
    EXPECT_EQ(engine->scriptCalls[1].arguments, fnd::Value({{"a", "it's"}}));

    // Without a UI delegate the panels close at once with their defaults.
    EXPECT_EQ(*engine->runAlert("hi"), true);
    EXPECT_EQ(*engine->runConfirm("sure?"), false);
    // The outer optional says that the panel has closed, the inner one holds the text. The inner
    // one is empty although "x" was proposed: a panel nobody shows counts as dismissed, not as
    // accepted with its default.
    auto prompt = engine->runPrompt("name", "x");
    ASSERT_TRUE(prompt->has_value());
    EXPECT_FALSE(prompt->value().has_value());
}

// Opens a new web view for every request and keeps the latest one in made, so that the test can
// look at its engine.
class Windows : public UIDelegate {
public:
    std::shared_ptr<WebView> made;
    std::shared_ptr<WebView> createWebView(WebView&, const WebViewConfiguration& configuration,
                                           const NavigationAction&, const WindowFeatures&) override {
        // Built from the configuration passed in, as the new window belongs to the page that
        // opened it. The delegate loads nothing itself.
        made = std::make_shared<WebView>(ui::Rect(), configuration);
        return made;
    }
};

TEST_F(WebViewTest, NewWindowsAndLoads) {
    auto webView = make();
    auto* engine = FakeEngine::of(*webView);
    NavigationAction action;
    action.request = URLRequest("https://a.example/popup");
    EXPECT_FALSE(engine->requestNewWindow(action)); // no UI delegate: nothing opens

    auto windows = std::make_shared<Windows>();
    webView->setUIDelegate(windows);
    EXPECT_TRUE(engine->requestNewWindow(action));
    ASSERT_NE(windows->made, nullptr);
    // The delegate did not load the address, so this one load was started by the opening web view
    // after it received the new one.
    ASSERT_EQ(FakeEngine::of(*windows->made)->loadedRequests.size(), 1u);
    EXPECT_EQ(FakeEngine::of(*windows->made)->loadedRequests[0].URL, "https://a.example/popup");

    webView->loadRequest(URLRequest()); // no address: nothing is loaded
    URLRequest request("https://a.example/");
    request.setValue("v", "X-Test");
    webView->loadRequest(request);
    // One request shows two things: the empty one was held back, and the popup's address went to
    // the new window and not to this engine.
    ASSERT_EQ(engine->loadedRequests.size(), 1u);
    // The header was set as X-Test and is read as x-test, because HTTP header names ignore case.
    EXPECT_EQ(engine->loadedRequests[0].valueForHTTPHeaderField("x-test"), "v");
}

// Answers a task completely within the start call, in the order a task needs: response, data,
// finish.
class Scheme : public URLSchemeHandler {
public:
    int started = 0;
    void startURLSchemeTask(WebView&, std::shared_ptr<URLSchemeTask> task) override {
        ++started;
        task->didReceiveResponse(URLResponse{task->request().URL, 200, "text/html"});
        task->didReceiveData("<p>");
        task->didFinish();
        // A second finish on a task that has already ended; the fake task counts it in
        // callsAfterEnd and remains finished.
        task->didFinish();
    }
};

TEST_F(WebViewTest, CustomSchemes) {
    WebViewConfiguration configuration;
    auto handler = std::make_shared<Scheme>();
    // The scheme is registered in mixed case and requested in lower case below, so the lookup must
    // not depend on case.
    configuration.setURLSchemeHandler(handler, "Portico-Local");
    configuration.setURLSchemeHandler(handler, "https"); // the engine's own: refused
    configuration.setURLSchemeHandler(handler, "bad scheme");
    // Of three registrations one is kept: https is refused, and a space cannot be part of a scheme
    // name.
    EXPECT_EQ(configuration.urlSchemeHandlers().size(), 1u);
    auto webView = make(configuration);
    auto* engine = FakeEngine::of(*webView);

    auto task = engine->startSchemeTask("portico-local://page");
    EXPECT_EQ(handler->started, 1);
    EXPECT_TRUE(task->finished);
    EXPECT_EQ(task->data, "<p>");
    EXPECT_EQ(task->callsAfterEnd, 1);

    auto unknown = engine->startSchemeTask("other://page");
    ASSERT_TRUE(unknown->error.has_value());
    // A scheme without a handler fails its task with an error, so the load ends instead of waiting
    // for an answer.
    EXPECT_EQ(unknown->error->code, kURLErrorUnsupportedURL);
}

TEST_F(WebViewTest, CookieStoreOfADataStore) {
    auto store = WebsiteDataStore::nonPersistentDataStore();
    // A store that keeps nothing on disk has no cookie file, which shows as an empty path.
    EXPECT_TRUE(store->cookieFile().empty());
    HTTPCookie cookie{"token", "abc", ".a.example", "/", true, true, 2000000000.0};
    store->httpCookieStore().setCookie(cookie);
    cookie.value = "def";
    store->httpCookieStore().setCookie(cookie); // same name, domain and path: replaces
    std::vector<HTTPCookie> all;
    // The cookies arrive through the main queue; all keeps its old content until runPending has
    // run.
    store->httpCookieStore().getAllCookies([&](std::vector<HTTPCookie> c) { all = std::move(c); });
    scheduler->runPending();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value, "def");
    store->httpCookieStore().deleteCookie(cookie);
    store->httpCookieStore().getAllCookies([&](std::vector<HTTPCookie> c) { all = std::move(c); });
    scheduler->runPending();
    EXPECT_TRUE(all.empty());

    WebsiteDataStore persistent(true, "/home/app/Library");
    // A persistent store puts its cookie file below the directory it is given, in a Cookies
    // folder.
    EXPECT_EQ(persistent.cookieFile(), "/home/app/Library/Cookies/Cookies.sqlite");
}

// The product has no fake to fall back on: without an installed engine the program stops loudly.
TEST(EngineTest, WithoutAnInstalledEngineTheProgramStopsWithAMessage) {
    // In this style the test program is started again for the death test, rather than forked with
    // whatever threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the factory is cleared there and the tests that
    // follow in this process keep theirs.
    EXPECT_DEATH(
        {
            Engine::setFactory(nullptr);
            Engine::factory();
        },
        "no web engine is installed");
}

TEST(ScriptTextTest, StringLiteralsKeepEveryCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"it's \"q\"", "\"it's \\\"q\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
        {"sep\u2028\u2029", "\"sep\\u2028\\u2029\""},
        {"</script>", "\"<\\/script>\""},
        {"<</a/<", "\"<<\\/a/<\""},
        {"\"\"x\\", "\"\\\"\\\"x\\\\\""},
        {"\x1f\u2028x", "\"\\u001F\\u2028x\""},
        {"cut\xE2\x80", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {std::string("n\0l", 3), "\"n\\u0000l\""},
        {"\x01\x7f", "\"\\u0001\\u007F\""},
        {"中文😀", "\"中文😀\""},
        {"bad\xff\xc0", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""}, // broken bytes do not break the script
        {"", "\"\""},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(javaScriptStringLiteral(text), literal);
}

TEST(ScriptTextTest, RelayExpressionQuotesTheHandlerName) {
    // The name is turned into a string literal, but the message is inserted as an expression. Its
    // parentheses keep it a single argument even if it contains a comma.
    EXPECT_EQ(UserContentController::relayExpression("local_tevlan_obj", "message"),
              "window.__porticoRelay(\"local_tevlan_obj\",(message))");
    EXPECT_EQ(UserContentController::relayExpression("a\"b", "m"), "window.__porticoRelay(\"a\\\"b\",(m))");
}

} // namespace
} // namespace portico::webview

namespace portico::webview {
namespace {

// Sets up a web view with a refresh header and counts the refreshes it starts. It derives from the
// plain gtest class, so it resets the testing state itself before and after each test.
class WebViewPullTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset();
        web = std::make_shared<WebView>(ui::Rect(0, 0, 320, 480));
        // The block captures the fixture, which outlives the header it owns.
        header = ui::RefreshHeader::headerWithRefreshingBlock([this] { ++refreshes; });
        web->setRefreshHeader(header);
    }
    void TearDown() override { testing::reset(); }

    // Declared first, so virtual time is in place before SetUp builds the view, and it is
    // destroyed after the view and header that may have work scheduled on it.
    fnd::testing::ScopedVirtualScheduler scheduler;
    std::shared_ptr<WebView> web;
    ui::RefreshHeaderPtr header;
    int refreshes = 0;
};

TEST_F(WebViewPullTest, WheelAtThePageTopPullsAndReleasesAfterItsLastStep) {
    EXPECT_TRUE(header->isHidden());
    web->scrollWheel(-40, false);
    EXPECT_FALSE(header->isHidden());
    EXPECT_EQ(header->state(), ui::RefreshState::Idle); // 40 of 54 points
    // The second step brings the pull to 80, past the 54 points needed, so the header is armed;
    // the refresh itself waits for the release.
    web->scrollWheel(-40, false);
    EXPECT_EQ(header->state(), ui::RefreshState::Pulling);
    // Stops 0.01 short of the delay and then goes 0.01 beyond it, so the refresh is pinned to the
    // delay from both sides.
    scheduler->advance(WebView::kWheelReleaseDelay - 0.01);
    EXPECT_EQ(refreshes, 0);
    scheduler->advance(0.02);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(header->state(), ui::RefreshState::Refreshing);
    // During the refresh the page rests at the header's height, not at the distance the wheel had
    // reached.
    EXPECT_EQ(web->pullDistance(), header->height());
    // More wheel steps while it refreshes change nothing; its end hides the header.
    web->scrollWheel(-40, false);
    EXPECT_EQ(web->pullDistance(), header->height());
    header->endRefreshing();
    // The header's return to Idle and the closing of the gap are complete once the queued work has
    // run.
    scheduler->runPending();
    EXPECT_EQ(header->state(), ui::RefreshState::Idle);
    EXPECT_EQ(web->pullDistance(), 0);
    EXPECT_TRUE(header->isHidden());
}

TEST_F(WebViewPullTest, NoPullBelowTheTopDownwardsOrWhenNotAllowed) {
    bool allowed = false;
    // The web view asks this each time it matters and does not store the answer, so switching
    // allowed below takes effect without another call.
    web->setPullAllowed([&] { return allowed; });
    web->scrollWheel(-100, false);
    EXPECT_EQ(web->pullDistance(), 0);
    allowed = true;
    // Scrolled 300 down, the page is not at its top, so an upward step scrolls it and pulls
    // nothing. The downward step after it does not pull either.
    testing::FakeEngine::of(*web)->scroll({0, 300});
    web->scrollWheel(-100, false);
    web->scrollWheel(100, false);
    EXPECT_EQ(web->pullDistance(), 0);
    // A short touchpad pull that ends goes back at once.
    testing::FakeEngine::of(*web)->scroll({0, 0});
    web->scrollWheel(-30, false);
    // A zero step with the end flag marks the fingers leaving the touchpad. The 30 points are
    // short of 54, so the pull closes without a refresh, and without the clock being advanced.
    web->scrollWheel(0, true);
    EXPECT_EQ(web->pullDistance(), 0);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
} // namespace portico::webview
