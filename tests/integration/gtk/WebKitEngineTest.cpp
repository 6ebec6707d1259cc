// The WebKitGTK engine behind webview::WebView, against pages from loopback servers.
#include "gtk/WebKitEngine.h"
#include "gtk/WebKitWidget.h"
#include "platform/foundation/Scheduler.h"
#include "platform/webview/ScriptLiteral.h"
#include "platform/webview/WebView.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace portico::webview {
namespace {

using namespace std::chrono_literals;
using support::LoopbackServer;
using support::spinFor;
using support::spinUntil;

// Logs the load callbacks by short name in the order they arrive, so a test can compare a whole
// sequence such as start, commit, finish. Both failure callbacks also store their error, which
// keeps errors in step with the failure events until a test clears events. It holds no lock,
// unlike LastHeader: the callbacks come while the test spins the main loop, on the same thread
// that reads the lists.
class Recorder : public NavigationDelegate {
public:
    std::vector<std::string> events;
    std::vector<NavigationAction> actions;
    std::vector<fnd::Error> errors;
    // Decides each action; default Allow.
    std::function<void(const NavigationAction&, DecisionHandler<NavigationActionPolicy>)> decide;

    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                         DecisionHandler<NavigationActionPolicy> handler) override {
        // Recorded before the decision is made, so a test can see that the engine asked even when
        // the answer is Cancel or is still being held back.
        actions.push_back(action);
        if (decide)
            decide(action, std::move(handler));
        else
            handler(NavigationActionPolicy::Allow);
    }
    void didStartProvisionalNavigation(WebView&) override { events.push_back("start"); }
    void didCommitNavigation(WebView&) override { events.push_back("commit"); }
    void didFinishNavigation(WebView&) override { events.push_back("finish"); }
    void didFailProvisionalNavigation(WebView&, const fnd::Error& e) override {
        events.push_back("failProvisional");
        errors.push_back(e);
    }
    void didFailNavigation(WebView&, const fnd::Error& e) override {
        events.push_back("fail");
        errors.push_back(e);
    }
    // Clearing events resets this to zero, so take a baseline after a clear, not before it.
    std::size_t count(const std::string& event) const {
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
    }
};

// A request header as the server last saw it. Shared with the server's handler, which can still run
// after the test's body has ended.
class LastHeader {
public:
    explicit LastHeader(std::string name) : m_name(std::move(name)) {}
    // Runs on a server thread while the test reads on its own, hence the lock. Each request
    // overwrites the value, so after two loads only the second header is left; a request without
    // the header leaves an empty string.
    void note(const httplib::Request& request) {
        std::lock_guard lock(m_lock);
        m_value = request.get_header_value(m_name.c_str());
    }
    // Returns a copy made under the lock, so the caller never holds a reference into a string that
    // the server may be replacing.
    std::string value() {
        std::lock_guard lock(m_lock);
        return m_value;
    }

private:
    const std::string m_name;
    std::mutex m_lock;
    std::string m_value;
};

// Gives each test a running loopback server, an installed engine and one Recorder that makeWebView
// attaches to its views. The usual order in a test is to serve the pages, fill in a configuration,
// make the view, then load and spin the main loop until the expected callbacks have come.
class WebKitEngineTest : public ::testing::Test {
protected:
    // The engine is installed before any WebView is made. A fatal failure here makes the test
    // framework skip the test's body, so the tests can count on the server's port being valid.
    void SetUp() override {
        gtk::installWebKitEngine();
        ASSERT_TRUE(server.start());
    }
    // Runs after the test's body, when its local view pointers are gone, so clearing the list
    // drops the fixture's share of each view before the windows that show their widgets are
    // destroyed. GTK keeps its own reference to a toplevel window until gtk_window_destroy, so
    // forgetting the pointers would not close them.
    void TearDown() override {
        webViews.clear();
        for (GtkWindow* window : windows)
            gtk_window_destroy(window);
    }

    // A web view shown in a window of its own, with a recording navigation delegate.
    std::shared_ptr<WebView> makeWebView(WebViewConfiguration configuration = WebViewConfiguration()) {
        // The configuration is moved into the view, so message handlers, user scripts, scheme
        // handlers and the data store have to be set on it before this call. The 375 by 667 size
        // matches the window below, and the content size test expects exactly these numbers.
        auto webView = std::make_shared<WebView>(ui::Rect(0, 0, 375, 667), std::move(configuration));
        GtkWidget* widget = gtk::webKitWidget(*webView);
        // Not an ASSERT, because the fatal form can only be used in a function that returns void.
        EXPECT_NE(widget, nullptr);
        GtkWidget* window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 375, 667);
        gtk_window_set_child(GTK_WINDOW(window), widget);
        gtk_window_present(GTK_WINDOW(window));
        windows.push_back(GTK_WINDOW(window));
        webView->setNavigationDelegate(recorder);
        webViews.push_back(webView);
        return webView;
    }

    // Waits for one more finish than there was before the request, so earlier loads don't count:
    // with one finish already recorded, it returns true at the second. A load that fails or is
    // cancelled adds no finish and ends as false after the 30 seconds. It works only while
    // recorder is the view's navigation delegate.
    bool loadAndWait(WebView& webView, const std::string& url) {
        const auto finished = recorder->count("finish");
        webView.loadRequest(URLRequest(url));
        // A first load starts a web process, which takes long on a busy machine.
        return spinUntil([&] { return recorder->count("finish") > finished; }, 30s);
    }

    // Turns the callback into a plain return value by running the main loop until the answer
    // comes. There are two layers to unwrap: an empty outer value means no answer came in time and
    // becomes an error of domain "test", while a script's own failure is already inside the inner
    // Result.
    fnd::Result<fnd::Value> evaluate(WebView& webView, const std::string& script) {
        auto result = support::awaitAnswer<fnd::Result<fnd::Value>>(
            [&](auto done) { webView.evaluateJavaScript(script, done); });
        if (!result) return fnd::Error{"test", 0, "timed out"};
        return *result;
    }

    // Declared first, so it is destroyed last, after the recorder and the lists below.
    LoopbackServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<std::shared_ptr<WebView>> webViews;
    std::vector<GtkWindow*> windows;
};

// A page-world user script that defines the page-side bridge function, relaying to "bridge".
UserScript bridgeFunction() {
    // The false lets the script run in child frames too, which the two tests with an iframe depend
    // on. Add it before any other document-start script that calls QZMJSBridge, and register a
    // relayed handler under the name "bridge", or the messages have nowhere to go.
    return UserScript("window.QZMJSBridge = function (message) { " +
                          UserContentController::relayExpression("bridge", "message") + "; };",
                      UserScriptInjectionTime::AtDocumentStart, false);
}

// Each of the two frames sends two messages, one from the user script and one from the page's
// inline script, so four are expected. The page's message reports whether window.early was already
// set, which shows that the user script ran first.
TEST_F(WebKitEngineTest, UserScriptAtDocumentStartRunsInTopAndChildFramesBeforeThePage) {
    server.serve("/top.html", "<html><body><script>QZMJSBridge({page: 'top', early: window.early === true});"
                              "</script><iframe src='/child.html'></iframe></body></html>");
    server.serve("/child.html",
                 "<html><body><script>QZMJSBridge({page: 'child', early: window.early === true});"
                 "</script></body></html>");
    WebViewConfiguration configuration;
    std::vector<ScriptMessage> messages;
    auto& content = *configuration.userContentController;
    content.addRelayedScriptMessageHandler([&](const ScriptMessage& m) { messages.push_back(m); }, "bridge");
    // Goes in ahead of the script below, which calls the function this one defines.
    content.addUserScript(bridgeFunction());
    content.addUserScript(UserScript("window.early = true; QZMJSBridge({script: document.readyState});",
                                     UserScriptInjectionTime::AtDocumentStart, false));
    auto webView = makeWebView(std::move(configuration));

    ASSERT_TRUE(loadAndWait(*webView, server.url("/top.html")));
    // Messages don't have to be in by the time the load finishes, so they get a wait of their own.
    // Waiting for at least four rather than exactly four leaves a surplus message to be caught by
    // the counts at the end.
    ASSERT_TRUE(spinUntil([&] { return messages.size() >= 4; }));

    int scriptTop = 0, scriptChild = 0, pageTop = 0, pageChild = 0;
    for (const auto& m : messages) {
        if (m.body.contains("script")) {
            // The ready state "loading" shows that the script ran while the document was still
            // being parsed, not at its end.
            EXPECT_EQ(m.body["script"], "loading");
            (m.isMainFrame ? scriptTop : scriptChild)++;
        } else {
            EXPECT_TRUE(m.body["early"].get<bool>()) << m.body.dump();
            // Holds both ways: the top page's message must be flagged as main frame, and the
            // child's must not.
            EXPECT_EQ(m.body["page"] == "top", m.isMainFrame);
            (m.isMainFrame ? pageTop : pageChild)++;
        }
        EXPECT_EQ(m.frameOrigin, "http://127.0.0.1:" + std::to_string(server.port()));
        EXPECT_EQ(m.webView, webView.get());
    }
    EXPECT_EQ(scriptTop, 1);
    EXPECT_EQ(scriptChild, 1);
    EXPECT_EQ(pageTop, 1);
    EXPECT_EQ(pageChild, 1);
}

TEST_F(WebKitEngineTest, MessageFromAChildFrameOfAnotherPortCarriesThatFramesOrigin) {
    LoopbackServer other;
    ASSERT_TRUE(other.start());
    other.serve("/child.html", "<html><body><script>QZMJSBridge({from: 'child'});</script></body></html>");
    server.serve("/top.html", "<html><body><iframe src='" + other.url("/child.html") +
                                  "'></iframe><script>QZMJSBridge({from: 'top'});</script></body></html>");
    WebViewConfiguration configuration;
    std::vector<ScriptMessage> messages;
    configuration.userContentController->addRelayedScriptMessageHandler(
        [&](const ScriptMessage& m) { messages.push_back(m); }, "bridge");
    configuration.userContentController->addUserScript(bridgeFunction());
    auto webView = makeWebView(std::move(configuration));

    ASSERT_TRUE(loadAndWait(*webView, server.url("/top.html")));
    ASSERT_TRUE(spinUntil([&] { return messages.size() >= 2; }));
    // Either frame may report first, so each message is told apart by its body and not by its
    // position.
    for (const auto& m : messages) {
        if (m.body["from"] == "child") {
            EXPECT_EQ(m.frameOrigin, "http://127.0.0.1:" + std::to_string(other.port()));
            EXPECT_FALSE(m.isMainFrame);
        } else {
            EXPECT_EQ(m.frameOrigin, "http://127.0.0.1:" + std::to_string(server.port()));
            EXPECT_TRUE(m.isMainFrame);
        }
    }
}

// Sets up two handlers: "secret", registered without the relay, and "bridge", registered with it.
// The secret counter goes to 1 through a bridge-world script, which shows that the handler works,
// and must still be 1 after the page has tried to reach it.
TEST_F(WebKitEngineTest, PageScriptsCannotReachTheHandlers) {
    server.serve("/page.html", "<html><body>page</body></html>");
    WebViewConfiguration configuration;
    int secret = 0;
    std::vector<ScriptMessage> bridged;
    configuration.userContentController->addScriptMessageHandler([&](const ScriptMessage&) { ++secret; },
                                                                 "secret");
    configuration.userContentController->addRelayedScriptMessageHandler(
        [&](const ScriptMessage& m) { bridged.push_back(m); }, "bridge");
    // A bridge-world script may post to the private handler.
    configuration.userContentController->addUserScript(UserScript("porticoPost('secret', {ok: true});",
                                                                  UserScriptInjectionTime::AtDocumentEnd,
                                                                  true, ContentWorld::Bridge));
    auto webView = makeWebView(std::move(configuration));
    ASSERT_TRUE(loadAndWait(*webView, server.url("/page.html")));
    ASSERT_TRUE(spinUntil([&] { return secret == 1; }));

    // The && chain stops at the first missing object, so typeof gives "undefined" whether
    // window.webkit, its messageHandlers or just the bridge entry is absent.
    auto seen = evaluate(*webView, "[typeof (window.webkit && window.webkit.messageHandlers && "
                                   "window.webkit.messageHandlers.bridge), typeof window.porticoPost]");
    ASSERT_TRUE(seen.ok()) << seen.error().message;
    EXPECT_EQ(*seen, fnd::Value({"undefined", "undefined"}));

    // The page tries the private handler through the relay, then the relayed one: only the second
    // arrives, and by then the first has been dropped.
    auto posted =
        evaluate(*webView, UserContentController::relayExpression("secret", "{sneaky: true}") + ";" +
                               UserContentController::relayExpression("bridge", "{fine: true}") + ";1");
    ASSERT_TRUE(posted.ok());
    ASSERT_TRUE(spinUntil([&] { return bridged.size() == 1; }));
    EXPECT_EQ(secret, 1);
    EXPECT_EQ(bridged[0].body, fnd::Value({{"fine", true}}));
}

// Sends each text into the page by two routes, as a call argument and as a literal inside a
// script, and checks it twice on the way out: as the script's return value and as the message the
// page posts back.
TEST_F(WebKitEngineTest, AnswersReachThePageByteForByte) {
    server.serve("/page.html",
                 "<html><body><script>function receive(text) { QZMJSBridge(text); return text; }"
                 "</script></body></html>");
    WebViewConfiguration configuration;
    std::vector<std::string> received;
    configuration.userContentController->addRelayedScriptMessageHandler(
        [&](const ScriptMessage& m) {
            // A body that isn't a string becomes "?", which matches none of the texts, so a wrong
            // type shows up as a failed comparison instead of an exception inside the callback.
            received.push_back(m.body.is_string() ? m.body.get<std::string>() : "?");
        },
        "bridge");
    configuration.userContentController->addUserScript(bridgeFunction());
    auto webView = makeWebView(std::move(configuration));
    ASSERT_TRUE(loadAndWait(*webView, server.url("/page.html")));

    // Each text holds something that breaks careless quoting: quotes, backslashes and escape-like
    // sequences, line breaks, the Unicode line and paragraph separators, a closing script tag, or
    // characters outside ASCII and template syntax.
    const std::vector<std::string> texts = {
        "it's \"quoted\"",
        "back\\slash \\n \\u0041 \\'",
        "line1\nline2\r\nline3",
        "sep\u2028para\u2029end",
        "</script><b>x</b>",
        "中文 😀 ${x} `tick`",
        "",
    };
    for (const auto& text : texts) {
        // Cleared for every text, so the argument route must bring the count to 1 and the literal
        // route to 2, at indexes 0 and 1.
        received.clear();
        // By argument.
        auto byArgument = support::awaitAnswer<fnd::Result<fnd::Value>>([&](auto done) {
            webView->callAsyncJavaScript("return receive(text);", {{"text", text}}, done);
        });
        ASSERT_TRUE(byArgument && spinUntil([&] { return received.size() == 1; })) << text;
        ASSERT_TRUE(byArgument->ok()) << byArgument->error().message;
        // The first star opens the wait's outcome, the second the Result inside it.
        EXPECT_EQ(**byArgument, fnd::Value(text));
        EXPECT_EQ(received[0], text);
        // As a string literal in an evaluated script.
        auto byLiteral = evaluate(*webView, "receive(" + javaScriptStringLiteral(text) + ")");
        ASSERT_TRUE(byLiteral.ok()) << byLiteral.error().message;
        EXPECT_EQ(*byLiteral, fnd::Value(text));
        ASSERT_TRUE(spinUntil([&] { return received.size() == 2; }));
        EXPECT_EQ(received[1], text);
    }
    // A literal carries even a NUL character (an argument cannot: engine arguments are C strings).
    const std::string nul("nul\0byte", 8);
    auto withNul = evaluate(*webView, "receive(" + javaScriptStringLiteral(nul) + ")");
    ASSERT_TRUE(withNul.ok());
    EXPECT_EQ(*withNul, fnd::Value(nul));
}

TEST_F(WebKitEngineTest, ScriptResultsAndErrors) {
    server.serve("/page.html", "<html><body></body></html>");
    auto webView = makeWebView();
    ASSERT_TRUE(loadAndWait(*webView, server.url("/page.html")));

    // The parentheses make this an object expression; a script starting with a bare brace would be
    // parsed as a block.
    auto object = evaluate(*webView, "({a: 1, b: [true, null, 'x'], c: 1.5})");
    ASSERT_TRUE(object.ok());
    EXPECT_EQ(*object, fnd::Value::parse(R"({"a":1,"b":[true,null,"x"],"c":1.5})"));
    // JSON has no undefined, so it comes back as a successful null and not as an error.
    auto nothing = evaluate(*webView, "undefined");
    ASSERT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing->is_null());
    auto thrown = evaluate(*webView, "throw new Error('boom')");
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error().domain, kWKErrorDomain);
    EXPECT_EQ(thrown.error().code, kWKErrorJavaScriptExceptionOccurred);

    // The script is run as the body of an async function, so return and await are allowed in it.
    // The promise resolves from a timer with n + 1, so 42 shows both that the argument 41 arrived
    // and that the answer waited for the promise.
    auto awaited = support::awaitAnswer<fnd::Result<fnd::Value>>([&](auto done) {
        webView->callAsyncJavaScript("return await new Promise(r => setTimeout(() => r(n + 1), 1));",
                                     {{"n", 41}}, done);
    });
    ASSERT_TRUE(awaited);
    ASSERT_TRUE(awaited->ok());
    EXPECT_EQ(**awaited, 42);
}

TEST_F(WebKitEngineTest, NavigationDecisionCanCancelNowOrLater) {
    // The server's handlers can run after the test's body: what they touch lives as long as they do.
    auto blockedRequests = std::make_shared<std::atomic<int>>(0);
    server.serve("/start.html", "<html><body>start</body></html>");
    server.serve("/after.html", "<html><body>after</body></html>");
    server.serve("/later.html", "<html><body>later</body></html>");
    server.server().Get("/blocked.html", [blockedRequests](const httplib::Request&, httplib::Response& res) {
        ++*blockedRequests;
        res.set_content("blocked", "text/html");
    });
    auto webView = makeWebView();
    // Holds the handlers for "/later" so that the test can answer them once the delegate call is
    // over.
    std::vector<DecisionHandler<NavigationActionPolicy>> pending;
    // Replaces the recorder's default Allow. Cancel and Allow are answered inside the call;
    // "/later" is left open. Other URLs must still be allowed, or the start and after pages would
    // never load.
    recorder->decide = [&](const NavigationAction& action, DecisionHandler<NavigationActionPolicy> handler) {
        if (action.request.URL.find("/blocked") != std::string::npos)
            handler(NavigationActionPolicy::Cancel);
        else if (action.request.URL.find("/later") != std::string::npos)
            pending.push_back(std::move(handler)); // answered after this call has returned
        else
            handler(NavigationActionPolicy::Allow);
    };
    ASSERT_TRUE(loadAndWait(*webView, server.url("/start.html")));

    // A link the page follows is refused: no request, no load events, the page stays.
    recorder->events.clear();
    ASSERT_TRUE(evaluate(*webView, "location.href = '/blocked.html'; 1").ok());
    // Waits until the engine has asked about the link before starting the next load. Otherwise
    // that load could replace the navigation before any decision, and the zero request count would
    // prove nothing.
    ASSERT_TRUE(spinUntil([&] {
        return std::any_of(recorder->actions.begin(), recorder->actions.end(), [](const NavigationAction& a) {
            return a.request.URL.find("/blocked") != std::string::npos;
        });
    }));
    ASSERT_TRUE(loadAndWait(*webView, server.url("/after.html")));
    EXPECT_EQ(blockedRequests->load(), 0);
    // Only the load of after.html may show up here. A refused navigation that still reported a
    // start or a failure would put an extra entry in the list.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "commit", "finish"}));
    EXPECT_EQ(webView->URL(), server.url("/after.html"));

    // A decision kept and answered later still counts.
    webView->loadRequest(URLRequest(server.url("/later.html")));
    recorder->events.clear();
    ASSERT_TRUE(spinUntil([&] { return pending.size() == 1; }));
    // Gives the engine time to go ahead without an answer; the list must still be empty
    // afterwards, since nothing has been decided.
    spinFor(50ms);
    EXPECT_TRUE(recorder->events.empty());
    pending[0](NavigationActionPolicy::Allow);
    ASSERT_TRUE(
        spinUntil([&] { return webView->URL() == server.url("/later.html") && !webView->isLoading(); }));
}

// Two loads that don't succeed, each followed by a good one. Comparing the whole event list after
// the good load catches a late or repeated callback from the one before.
TEST_F(WebKitEngineTest, FailedLoadReportsItsErrorOnceAndCancelledLoadNothing) {
    // A port nobody listens on.
    int closedPort = 0;
    {
        // Starting a server and letting it go at the end of the block yields a port number that
        // was free a moment ago, so connecting to it is refused.
        LoopbackServer gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    server.serve("/ok.html", "<html><body>ok</body></html>");
    // Shared with the handler by value, since the handler may still be sleeping on a server thread
    // when the test ends.
    auto release = std::make_shared<std::atomic<bool>>(false);
    server.server().Get("/slow.html", [release](const httplib::Request&, httplib::Response& res) {
        // Holds the response back until the flag is set, in steps of 10 ms, and gives up after 500
        // of them, about 5 seconds, so a failed test can't block the server for good.
        for (int i = 0; i < 500 && !*release; ++i)
            std::this_thread::sleep_for(10ms);
        res.set_content("slow", "text/html");
    });
    auto webView = makeWebView();

    webView->loadRequest(URLRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    ASSERT_TRUE(spinUntil([&] { return recorder->count("failProvisional") == 1; }));
    ASSERT_EQ(recorder->errors.size(), 1u);
    EXPECT_EQ(recorder->errors[0].domain, kURLErrorDomain);
    EXPECT_EQ(recorder->errors[0].code, kURLErrorCannotConnectToHost) << recorder->errors[0].message;
    // The next load shows that nothing else came for the failed one.
    ASSERT_TRUE(loadAndWait(*webView, server.url("/ok.html")));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"start", "failProvisional", "start", "commit", "finish"}));

    // Stopped while waiting for the answer: silent.
    recorder->events.clear();
    webView->loadRequest(URLRequest(server.url("/slow.html")));
    // Stopping only after the start event makes sure there is a navigation under way to cancel.
    ASSERT_TRUE(spinUntil([&] { return recorder->count("start") == 1; }));
    webView->stopLoading();
    *release = true;
    ASSERT_TRUE(loadAndWait(*webView, server.url("/ok.html")));
    // The first start belongs to the stopped load, which adds nothing more; the other three come
    // from ok.html.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "start", "commit", "finish"}));
}

// Loads two pages and then goes back, checking what the observers heard against what the view
// reports. The observation handles are declared after the lists they fill, so they end before
// those lists are destroyed.
TEST_F(WebKitEngineTest, ProgressURLTitleAndHistoryAreObserved) {
    server.serve("/a.html", "<html><head><title>A</title></head><body>a</body></html>");
    server.serve("/b.html", "<html><head><title>B</title></head><body>b</body></html>");
    auto webView = makeWebView();
    std::vector<double> progress;
    std::vector<std::string> titles, urls;
    int backChanges = 0;
    auto t1 = webView->observe(WebViewProperty::EstimatedProgress,
                               [&](WebView& v) { progress.push_back(v.estimatedProgress()); });
    auto t2 = webView->observe(WebViewProperty::Title, [&](WebView& v) { titles.push_back(v.title()); });
    auto t3 = webView->observe(WebViewProperty::URL, [&](WebView& v) { urls.push_back(v.URL()); });
    auto t4 = webView->observe(WebViewProperty::CanGoBack, [&](WebView&) { ++backChanges; });

    ASSERT_TRUE(loadAndWait(*webView, server.url("/a.html")));
    ASSERT_TRUE(loadAndWait(*webView, server.url("/b.html")));
    // The title can be reported after the load has finished, so it is waited for separately.
    ASSERT_TRUE(spinUntil([&] { return !titles.empty() && titles.back() == "B"; }));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(urls.back(), server.url("/b.html"));
    EXPECT_TRUE(webView->canGoBack());
    // Going from the first page to the second turns canGoBack from false to true, the one change
    // so far. The first load has nothing behind it and must not be reported as a change.
    EXPECT_EQ(backChanges, 1);
    auto list = webView->backForwardList();
    ASSERT_EQ(list.backList.size(), 1u);
    EXPECT_EQ(list.backList.front().URL, server.url("/a.html"));

    t2.reset(); // an ended observation hears nothing more
    const auto titlesBefore = titles.size();
    // Going back does change the title from B to A, so a size that stays the same shows that the
    // ended observation was not called.
    webView->goToBackForwardListItem(list.backList.front());
    ASSERT_TRUE(spinUntil([&] { return webView->URL() == server.url("/a.html") && !webView->isLoading(); }));
    EXPECT_EQ(titles.size(), titlesBefore);
    EXPECT_TRUE(webView->canGoForward());
}

// Records each panel with its text and answers in both possible ways: alert and prompt inside the
// call, confirm on a later turn. The page's script must wait for the late answer just as it does
// for the others.
class Panels : public UIDelegate {
public:
    std::vector<std::string> shown;
    void runJavaScriptAlertPanel(WebView&, const std::string& message, const FrameInfo&,
                                 std::function<void()> done) override {
        shown.push_back("alert:" + message);
        done();
    }
    void runJavaScriptConfirmPanel(WebView&, const std::string& message, const FrameInfo&,
                                   std::function<void(bool)> done) override {
        shown.push_back("confirm:" + message);
        // Answered on a later turn of the main loop.
        fnd::Scheduler::main().async([done] { done(true); });
    }
    void runJavaScriptTextInputPanel(WebView&, const std::string& prompt, const std::string& defaultText,
                                     const FrameInfo&,
                                     std::function<void(std::optional<std::string>)> done) override {
        shown.push_back("prompt:" + prompt + "/" + defaultText);
        done(std::string("typed"));
    }
};

TEST_F(WebKitEngineTest, ScriptPanelsGoToTheUIDelegate) {
    server.serve("/page.html", "<html><body></body></html>");
    auto webView = makeWebView();
    auto panels = std::make_shared<Panels>();
    webView->setUIDelegate(panels);
    ASSERT_TRUE(loadAndWait(*webView, server.url("/page.html")));

    // The three calls run in order and each blocks the script until it is answered, so the array
    // holds the delegate's own answers: true from confirm and "typed" from prompt.
    auto answers = evaluate(*webView, "alert('hi'); [confirm('sure?'), prompt('name', 'def')]");
    ASSERT_TRUE(answers.ok()) << answers.error().message;
    EXPECT_EQ(*answers, fnd::Value({true, "typed"}));
    EXPECT_EQ(panels->shown, (std::vector<std::string>{"alert:hi", "confirm:sure?", "prompt:name/def"}));

    // Without a UI delegate the panels close at once with their defaults.
    webView->setUIDelegate(std::weak_ptr<UIDelegate>());
    auto defaults = evaluate(*webView, "alert('x'); [confirm('y'), prompt('z')]");
    ASSERT_TRUE(defaults.ok());
    // Confirm's default is false and prompt's is null, the values a page gets when a user
    // dismisses them.
    EXPECT_EQ(*defaults, fnd::Value({false, nullptr}));
}

// Answers a task in the order response, data, finish. A URL containing "missing" fails before any
// response, so that load ends as a provisional failure.
class SchemeHandler : public URLSchemeHandler {
public:
    std::vector<std::string> requested;
    void startURLSchemeTask(WebView&, std::shared_ptr<URLSchemeTask> task) override {
        requested.push_back(task->request().URL);
        if (task->request().URL.find("missing") != std::string::npos) {
            task->didFailWithError(fnd::Error{kURLErrorDomain, kURLErrorFileDoesNotExist, "no such page"});
            return;
        }
        URLResponse response;
        response.URL = task->request().URL;
        response.statusCode = 200;
        response.MIMEType = "text/html";
        // The title below is not ASCII, so the page is only decoded correctly if the encoding
        // reaches the engine.
        response.textEncodingName = "utf-8";
        task->didReceiveResponse(response);
        // The body is sent in two pieces, so the page is complete only if the engine joins them in
        // order.
        task->didReceiveData("<html><head><title>本地</title></head>");
        task->didReceiveData("<body>local</body></html>");
        task->didFinish();
    }
};

TEST_F(WebKitEngineTest, CustomSchemeLoadsAreAnsweredByTheHandler) {
    auto handler = std::make_shared<SchemeHandler>();
    WebViewConfiguration configuration;
    configuration.setURLSchemeHandler(handler, "portico-test");
    auto webView = makeWebView(std::move(configuration));

    ASSERT_TRUE(loadAndWait(*webView, "portico-test://bundle/index.html"));
    ASSERT_TRUE(spinUntil([&] { return webView->title() == "本地"; }));
    EXPECT_EQ(handler->requested, std::vector<std::string>{"portico-test://bundle/index.html"});

    webView->loadRequest(URLRequest("portico-test://bundle/missing.html"));
    ASSERT_TRUE(spinUntil([&] { return recorder->count("failProvisional") == 1; }));
    // The 1 is from index.html; the failed load must not add a finish.
    EXPECT_EQ(recorder->count("finish"), 1u);
}

// Follows a cookie both ways: one set through the store must reach the server, and one set by the
// server must show up in the store. It then checks deletion and the permissions of the cookie
// file.
TEST_F(WebKitEngineTest, CookiesAreSharedWithPagesAndKeptPrivately) {
    auto cookieHeader = std::make_shared<LastHeader>("Cookie");
    server.server().Get("/echo.html", [cookieHeader](const httplib::Request& req, httplib::Response& res) {
        cookieHeader->note(req);
        res.set_header("Set-Cookie", "fromServer=s1; Path=/");
        res.set_content("<html><body>echo</body></html>", "text/html");
    });
    // The process id keeps test runs at the same time apart, and the removal below clears what an
    // earlier process with the same id may have left behind.
    const auto library =
        std::filesystem::temp_directory_path() / ("portico-webkit-" + std::to_string(::getpid()));
    std::filesystem::remove_all(library);
    auto store = std::make_shared<WebsiteDataStore>(true, library.string());
    WebViewConfiguration configuration;
    configuration.websiteDataStore = store;
    auto webView = makeWebView(std::move(configuration));

    HTTPCookie cookie;
    cookie.name = "token";
    cookie.value = "abc";
    cookie.domain = "127.0.0.1";
    cookie.path = "/";
    // Waits for the store to confirm, so that the cookie is in place before the request that
    // should carry it.
    ASSERT_TRUE(
        support::awaitCompletion([&](auto done) { store->httpCookieStore().setCookie(cookie, done); }));

    ASSERT_TRUE(loadAndWait(*webView, server.url("/echo.html")));
    EXPECT_NE(cookieHeader->value().find("token=abc"), std::string::npos) << cookieHeader->value();
    auto allCookies = [&] {
        return support::awaitAnswer<std::vector<HTTPCookie>>(
            [&](auto done) { store->httpCookieStore().getAllCookies(done); });
    };
    auto all = allCookies();
    ASSERT_TRUE(all);
    // Captures all by reference, so after the list is fetched again below, the same lambda looks
    // in the new one.
    auto has = [&](const std::string& name) {
        return std::any_of(all->begin(), all->end(), [&](const HTTPCookie& c) { return c.name == name; });
    };
    EXPECT_TRUE(has("token"));
    EXPECT_TRUE(has("fromServer"));

    ASSERT_TRUE(
        support::awaitCompletion([&](auto done) { store->httpCookieStore().deleteCookie(cookie, done); }));
    all = allCookies();
    ASSERT_TRUE(all);
    EXPECT_FALSE(has("token"));

    struct stat info {};
    ASSERT_EQ(::stat(store->cookieFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 means that only the owner
    // can read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    webViews.clear();
    std::filesystem::remove_all(library);
}

// Loads the same page twice, first to learn the engine's own user agent and then with a suffix
// added to it. The server's last header and the page's navigator.userAgent must both equal the
// whole custom string.
TEST_F(WebKitEngineTest, CustomUserAgentReachesServerAndPage) {
    auto agent = std::make_shared<LastHeader>("User-Agent");
    server.server().Get("/ua.html", [agent](const httplib::Request& req, httplib::Response& res) {
        agent->note(req);
        res.set_content("<html></html>", "text/html");
    });
    auto webView = makeWebView();
    ASSERT_TRUE(loadAndWait(*webView, server.url("/ua.html")));
    auto base = evaluate(*webView, "navigator.userAgent");
    ASSERT_TRUE(base.ok());
    const std::string custom = base->get<std::string>() + " qzm/1.0";
    webView->setCustomUserAgent(custom);
    ASSERT_TRUE(loadAndWait(*webView, server.url("/ua.html")));
    EXPECT_EQ(agent->value(), custom);
    auto seen = evaluate(*webView, "navigator.userAgent");
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(*seen, custom);
}

// Recorder leaves response decisions to the delegate's default. This one allows every response,
// even one the engine can't display, so the failure in the test below can't come from a refusal by
// the delegate.
class AllowEveryResponse : public Recorder {
public:
    void decidePolicyForNavigationResponse(WebView&, const NavigationResponse& response,
                                           DecisionHandler<NavigationResponsePolicy> handler) override {
        responses.push_back(response);
        handler(NavigationResponsePolicy::Allow);
    }
    std::vector<NavigationResponse> responses;
};

TEST_F(WebKitEngineTest, AResponseTheEngineCannotShowFailsAsInterruptedByPolicy) {
    // The length counts all 15 bytes: two letters, two control bytes and the 11 characters of "
    // not a page".
    server.serve("/file.zip", std::string("PK\x03\x04 not a page", 15), "application/zip");
    server.serve("/ok.html", "<html><body>ok</body></html>");
    auto webView = makeWebView();
    auto delegate = std::make_shared<AllowEveryResponse>();
    // Takes the place of the fixture's recorder, which hears nothing from here on. loadAndWait
    // would therefore time out, so the test waits on this delegate's own lists.
    webView->setNavigationDelegate(delegate);
    webView->loadRequest(URLRequest(server.url("/file.zip")));
    ASSERT_TRUE(spinUntil([&] { return !delegate->errors.empty(); }, 30s));
    ASSERT_EQ(delegate->responses.size(), 1u);
    EXPECT_FALSE(delegate->responses[0].canShowMIMEType);
    EXPECT_EQ(delegate->responses[0].response.statusCode, 200);
    EXPECT_EQ(delegate->errors[0].domain, kWebKitErrorDomain);
    EXPECT_EQ(delegate->errors[0].code, kWebKitErrorFrameLoadInterruptedByPolicyChange)
        << delegate->errors[0].message;
    // The next load shows that nothing else came for the refused one.
    delegate->events.clear();
    webView->loadRequest(URLRequest(server.url("/ok.html")));
    ASSERT_TRUE(spinUntil([&] { return delegate->count("finish") > 0; }, 30s));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "commit", "finish"}));
    // Only events was cleared, so the one error is still the zip file's.
    EXPECT_EQ(delegate->errors.size(), 1u);
}

class Scrolls : public WebScrollViewDelegate {
public:
    int scrolled = 0;
    void scrollViewDidScroll(WebView&) override { ++scrolled; }
};

// Checks both directions: a scroll made by the page must reach contentOffset and the delegate, and
// an offset set on the view must reach the page.
TEST_F(WebKitEngineTest, ThePagesScrollPositionIsReported) {
    server.serve("/tall.html", "<html><body style='height: 5000px; margin: 0'>tall</body></html>");
    auto webView = makeWebView();
    auto scrolls = std::make_shared<Scrolls>();
    webView->setScrollViewDelegate(scrolls);
    ASSERT_TRUE(loadAndWait(*webView, server.url("/tall.html")));

    ASSERT_TRUE(evaluate(*webView, "window.scrollTo(0, 300); 1").ok());
    ASSERT_TRUE(spinUntil([&] { return webView->contentOffset().y == 300; }));
    // At least one, because the number of reports for a single scroll is up to the engine.
    EXPECT_GE(scrolls->scrolled, 1);

    webView->setContentOffset({0, 120});
    // The offset isn't expected to apply at once, so the page is asked for scrollY again and again
    // until it says 120.
    ASSERT_TRUE(spinUntil([&] {
        auto y = evaluate(*webView, "window.scrollY");
        return y.ok() && *y == 120;
    }));
}

TEST_F(WebKitEngineTest, ThePagesContentSizeIsReported) {
    struct Case {
        const char* what;
        std::string body;
        const char* change; // run after the first report; empty: none
        ui::Size expected;
    };
    // The reported size is never smaller than the view: the second page is only 10 pixels tall,
    // yet its expected height is the window's 667. In the same way the two tall pages are expected
    // to be 375 wide.
    const std::vector<Case> cases = {
        {"a tall page at its load", "<div style='height: 5000px'></div>", "", {375, 5000}},
        {"content wider than the window at its load",
         "<div style='width: 3000px; height: 10px'></div>",
         "",
         {3000, 667}},
        {"a page that grows after its load",
         "<div id='d' style='height: 800px'></div>",
         "document.getElementById('d').style.height = '7000px'; 1",
         {375, 7000}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string path = "/size" + std::to_string(i) + ".html";
        server.serve(path, "<html><body style='margin: 0'>" + c.body + "</body></html>");
        auto webView = makeWebView();
        ASSERT_TRUE(loadAndWait(*webView, server.url(path)));
        if (*c.change) {
            // Waits for a first report before changing the page, so the 7000 has to come from a
            // second report and not from one made late at load time.
            ASSERT_TRUE(spinUntil([&] { return webView->contentSize().height > 0; }));
            ASSERT_TRUE(evaluate(*webView, c.change).ok());
        }
        EXPECT_TRUE(spinUntil([&] { return webView->contentSize() == c.expected; }))
            << webView->contentSize().width << "x" << webView->contentSize().height;
    }
}

// A page long enough that laying it out takes a measurable time.
std::string longPage(const std::string& script) {
    // The script goes in the head, ahead of the 6000 paragraphs, so its listeners are in place
    // before the document has been parsed.
    std::string body;
    for (int i = 0; i < 6000; ++i)
        body += "<p>" + std::to_string(i) +
                " a paragraph of plain words that wraps over several lines in a narrow window, with "
                "<code>code</code> and <a href='#'>a link</a> in it, as a long document has</p>\n";
    return "<html><head><script>" + script + "</script></head><body>" + body + "</body></html>";
}

// Compares delays with a layout timed in the same page, not with fixed limits, so the result
// doesn't depend on the machine's speed. With a layout of 100 ms, each handler must run within 25
// ms of its event's start. Changing the font size makes the old layout invalid, and reading
// scrollHeight then forces a new one, which is the time measured. The timer moves that work out of
// the load handler.
TEST_F(WebKitEngineTest, TheContentSizeReportHoldsUpNeitherTheLoadEventsNorThePagesOwnHandlers) {
    // The page's listeners come after the engine's (added before any page script). Each notes how
    // long the event had been under way when it ran, and at the end the page times one full layout
    // of itself: reading the size at those events would lay the whole document out first.
    server.serve("/long.html", longPage(R"JS(
        var nav = function () { return performance.getEntriesByType('navigation')[0]; };
        var r = {};
        document.addEventListener('DOMContentLoaded', function () {
          r.contentLoaded = performance.now() - nav().domContentLoadedEventStart;
        });
        addEventListener('load', function () {
          r.load = performance.now() - nav().loadEventStart;
          setTimeout(function () {
            document.body.style.fontSize = '17px';
            var t = performance.now();
            void document.documentElement.scrollHeight;
            r.layout = performance.now() - t;
          }, 0);
        });
    )JS"));
    auto webView = makeWebView();
    ASSERT_TRUE(loadAndWait(*webView, server.url("/long.html")));
    // Result needs a starting value, so it begins as an error that is replaced on the first poll.
    fnd::Result<fnd::Value> r = fnd::Error{"test", 0, "no figures"};
    ASSERT_TRUE(spinUntil(
        [&] {
            // The layout figure is written last, so once it is there the other two are as well.
            // Until then the script gives null, which isn't an object, and the wait goes on.
            r = evaluate(*webView, "r.layout === undefined ? null : r");
            return r.ok() && r->is_object();
        },
        30s));
    const double layout = (*r)["layout"].get<double>();
    // Guards the comparisons below: with a very short layout, a quarter of it would be so small
    // that timer noise could decide the result. Above 20 ms, the limit is more than 5 ms.
    ASSERT_GT(layout, 20) << "the page is too short to show a layout: " << r->dump();
    EXPECT_LT((*r)["contentLoaded"].get<double>(), layout / 4) << r->dump();
    EXPECT_LT((*r)["load"].get<double>(), layout / 4) << r->dump();
    // The size still arrives.
    EXPECT_TRUE(spinUntil([&] { return webView->contentSize().height > 10000; }))
        << webView->contentSize().height;
}

} // namespace
} // namespace portico::webview
