// The road of one bridge request through a real WebKitGTK page: the page-side function, the private
// relay with the frame's origin, the dispatcher's gate and the answer in the frame that called.
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "core/UUID.h"
#include "gtk/ResourceExtension.h"
#include "gtk/WebKitEngine.h"
#include "helpers/PorticoTest.h"
#include "helpers/TempFolder.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/testing/LogCapture.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"
#include "web/JSSDKManager.h"
#include "web/PWKWebView.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using support::spinFor;
using support::spinUntil;
using testing::ContainerPage;

class BridgeRoundTripTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        gtk::installWebKitEngine();
        gtk::installLocalResourceRouting(std::string(PORTICO_BINARY_DIR) + "/web-extensions");
        ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
        bundleDir = portico::testing::makeTempFolder("bridge-it");
        std::filesystem::create_directories(bundleDir + "/LocalResource");
        // The server has a port, so the tail of its addresses begins with it.
        const Value map = {{":" + std::to_string(server.port()) + "/replaced.html", "replaced.html"},
                           {"*/static/app.js", "app.js"}};
        ASSERT_TRUE(fnd::writeFileAtomically(bundleDir + "/LocalResource/replace.txt", map.dump()).ok());
        ASSERT_TRUE(fnd::writeFileAtomically(bundleDir + "/LocalResource/replaced.html",
                                             "<html><body><p id='from'>from the bundle</p></body></html>")
                        .ok());
        ASSERT_TRUE(
            fnd::writeFileAtomically(bundleDir + "/LocalResource/app.js", "window.from='bundle';").ok());
        fnd::Bundle::setMain(bundleDir);
        portico::testing::installSettings(
            {{"MainUrl", server.url("/index.html")}, {"JSControlDeviceID", "1"}, {"isReadResource", "1"}});
    }
    void TearDown() override {
        page.reset();
        std::filesystem::remove_all(bundleDir);
        PorticoTest::TearDown();
    }

    ContainerPage& makePage() {
        page = std::make_unique<ContainerPage>();
        return *page;
    }

    support::LoopbackServer server;
    fnd::testing::ScopedMemoryKeychain keychain;
    std::string bundleDir;
    std::unique_ptr<ContainerPage> page;
};

// Commands called by the top page and by a child frame of the customer's site: the answer arrives in
// the function of the frame that called. Later families add their rows here.
TEST_F(BridgeRoundTripTest, CommandsAnswerInTheFrameThatCalled) {
    using Frame = ContainerPage::Frame;
    struct Row {
        const char* what;
        Value body;
        Frame frame;
        std::optional<std::string> answer;
    };
    const std::string id = UUID::getUUID();
    const std::vector<Row> rows = {
        {"identifier, top page", {{"methodName", "getDeviceIdentifier"}}, Frame::Top, id},
        {"identifier, child frame", {{"methodName", "getDeviceIdentifier"}}, Frame::Child, id},
    };
    ContainerPage::serveBridgePage(server);
    auto& page = makePage();
    ASSERT_TRUE(page.loadBridgePage(server));
    // The user agent was in force for the first load.
    EXPECT_EQ(page.evaluate("navigator.userAgent.endsWith('qzm/1.0')"), Value(true));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(page.call(row.body, row.frame), row.answer);
    }
    // Only the frame that called was answered.
    EXPECT_EQ(page.evaluate("answers.length"), Value(1));
    EXPECT_EQ(page.evaluate("frames[0].answers.length"), Value(1));
}

// The top page is answered in its own page world; a later answer to its function reaches that
// document while it is shown, and not the next document of the same site in the top frame.
TEST_F(BridgeRoundTripTest, AnAnswerToTheTopPageReachesOnlyTheDocumentThatAsked) {
    ContainerPage::serveBridgePage(server);
    auto& page = makePage();
    ASSERT_TRUE(page.loadBridgePage(server));
    const std::string id = UUID::getUUID();
    ASSERT_EQ(page.call({{"methodName", "getDeviceIdentifier"}}), id);
    page.container().answerPage("answered", "again");
    ASSERT_TRUE(page.waitFor("answers.length===2"));
    EXPECT_EQ(page.evaluate("answers[1]"), Value("again"));

    ASSERT_TRUE(page.load(server.url(std::string(ContainerPage::kBridgePage) + "?next"),
                          "location.search==='?next'&&document.readyState==='complete'&&"
                          "typeof answered==='function'"));
    page.container().answerPage("answered", "stale");
    // The new document's own answer takes the same road after the stale one would have.
    page.evaluate("window.later=function(a){window.laterAnswer=a};"
                  "QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'later'}),true");
    ASSERT_TRUE(page.waitFor("window.laterAnswer!==undefined"));
    EXPECT_EQ(page.evaluate("answers.length"), Value(0));
    EXPECT_EQ(page.call({{"methodName", "getDeviceIdentifier"}}), id);
    EXPECT_EQ(page.evaluate("answers.length"), Value(1));
}

TEST_F(BridgeRoundTripTest, AFrameOfAnotherSiteGetsNoAnswer) {
    server.serve(
        "/foreign.html",
        "<html><body><script>QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'answered'});"
        "parent.postMessage('foreignCalled','*');</script></body></html>");
    ContainerPage::serveBridgePage(server);
    auto& page = makePage();
    ASSERT_TRUE(page.loadBridgePage(server));
    page.evaluate("window.addEventListener('message',function(e){if(e.data==='foreignCalled')"
                  "window.foreignCalled=true}),true");

    // A frame of another origin calls: nothing is answered anywhere and the refusal is logged.
    fnd::testing::LogCapture log;
    page.evaluate("var f=document.createElement('iframe');f.src='" +
                  server.urlWithHost("localhost", "/foreign.html") + "';document.body.appendChild(f);true");
    ASSERT_TRUE(page.waitFor("window.foreignCalled===true"));
    ASSERT_TRUE(spinUntil([&] { return log.contains("refused"); }));
    // An answer would have been sent on with the refusal; these round trips come after it.
    EXPECT_EQ(page.evaluate("answers.length"), Value(0));
    EXPECT_EQ(page.evaluate("frames[0].answers.length"), Value(0));
}

TEST_F(BridgeRoundTripTest, AnAnswerArrivesExactlyAsTheHandlerMadeIt) {
    ContainerPage::serveBridgePage(server);
    auto& page = makePage();
    ASSERT_TRUE(page.loadBridgePage(server));
    const std::string tricky =
        "it's a \\ \"quote\"\nnext line\r\n</script><script>alert(1)</script>\u2028end";
    JSSDKManager::callBackWebView(page.container().myWebView(), "answered", tricky);
    ASSERT_TRUE(page.waitFor("answers.length===1"));
    EXPECT_EQ(page.evaluate("answers[0]"), Value(tricky));
}

TEST_F(BridgeRoundTripTest, AReplacedPageIsServedFromTheBundle) {
    server.serve("/replaced.html", "<html><body><p id='from'>from the network</p></body></html>");
    auto& page = makePage();
    ASSERT_TRUE(page.load(server.url("/replaced.html"),
                          "!!document.getElementById('from')&&document.readyState==='complete'"));
    EXPECT_EQ(page.evaluate("document.getElementById('from').textContent"), Value("from the bundle"));
    EXPECT_EQ(page.evaluate("location.protocol"), Value("portico-resource:"));
}

TEST_F(BridgeRoundTripTest, AMatchedSubresourceOfACustomerPageComesFromTheBundle) {
    server.serve("/shop.html", "<html><head><script src='/static/app.js'></script>"
                               "<script src='" +
                                   server.urlWithHost("localhost", "/static/app.js") +
                                   "'></script></head><body></body></html>");
    server.serve("/static/app.js", "window.from=(window.from||'')+'network';", "text/javascript");
    auto& page = makePage();
    ASSERT_TRUE(page.load(server.url("/shop.html"),
                          "location.pathname==='/shop.html'&&document.readyState==='complete'"));
    // The customer's script comes from the bundle; the same path on another host from the network.
    EXPECT_EQ(page.evaluate("window.from"), Value("bundlenetwork"));
    EXPECT_EQ(page.evaluate("location.protocol"), Value("http:"));
}

// Counts the pages the container finished loading, by address.
class FinishedLoads : public PWKWebViewDelegate {
public:
    void webViewDidFinishLoad(PWKWebView& container) override { ++finished[container.myWebView()->URL()]; }
    std::map<std::string, int> finished;
};

// A child frame of another site goes to an address that the bundle replaces as a whole page: the frame
// navigates, the view stays. The top page going there is still replaced, by one load of the bundle's
// page (a page whose document changed its origin inside the web process was moved to another process
// and loaded again, or, when the move came first, lost for the page before it).
TEST_F(BridgeRoundTripTest, AChildFrameNeverSwapsTheWholeView) {
    server.serve("/replaced.html", "<html><body><p id='from'>from the network</p></body></html>");
    server.serve("/framing.html", "<html><body><p id='top'>customer</p><script>window.loads=0</script>"
                                  "<iframe onload='loads++' src='" +
                                      server.urlWithHost("localhost", "/jump.html") +
                                      "'></iframe></body></html>");
    server.serve("/jump.html", "<html><body><script>setTimeout(function(){location.href='" +
                                   server.url("/replaced.html") + "'},50)</script></body></html>");
    auto& page = makePage();
    auto loads = std::make_shared<FinishedLoads>();
    page.container().setDelegate(loads);
    ASSERT_TRUE(page.load(server.url("/framing.html"), "window.loads>=2"));
    spinFor(300ms);
    EXPECT_EQ(page.evaluate("location.href"), Value(server.url("/framing.html")));
    EXPECT_EQ(page.evaluate("document.getElementById('top').textContent"), Value("customer"));
    EXPECT_EQ(page.container().myWebView()->URL(), server.url("/framing.html"));

    page.evaluate("location.href='/replaced.html';true");
    EXPECT_TRUE(page.waitFor("location.protocol==='portico-resource:'&&"
                             "document.getElementById('from').textContent==='from the bundle'",
                             std::chrono::seconds(30)))
        << "shows: " << page.evaluate("location.href") << " "
        << page.evaluate("document.body&&document.body.innerHTML");
    spinFor(1000ms);
    EXPECT_EQ(loads->finished["portico-resource://bundle/replaced.html"], 1);
}

// The application's own local pages (file pages of the bundle's local folders, and the pages it
// serves itself) use the bridge; a file page anywhere else does not.
TEST_F(BridgeRoundTripTest, TheApplicationsOwnLocalPagesRunCommands) {
    const std::string keeper = "<html><body><script>window.answers=[];function answered(a){answers.push(a)}"
                               "</script></body></html>";
    std::filesystem::create_directories(bundleDir + "/Other");
    for (const char* file : {"/LocalResource/local.html", "/Other/local.html"})
        ASSERT_TRUE(fnd::writeFileAtomically(bundleDir + file, keeper).ok());
    const std::string id = UUID::getUUID();
    const Value body = {{"methodName", "getDeviceIdentifier"}};
    struct Case {
        std::string page;
        std::optional<std::string> answer;
    };
    const std::vector<Case> cases = {
        {"file://" + bundleDir + "/LocalResource/local.html", id},
        {"portico-resource://bundle/local.html", id},
        {"file://" + bundleDir + "/Other/local.html", std::nullopt},
    };
    auto& page = makePage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The page itself, not the one before it, is the one shown when it calls.
        ASSERT_TRUE(
            page.load(c.page, "location.href===" + Value(c.page).dump() +
                                  "&&document.readyState==='complete'&&typeof answered==='function'"));
        fnd::testing::LogCapture log;
        EXPECT_EQ(page.call(body, ContainerPage::Frame::Top, c.answer ? 5000ms : 1000ms), c.answer);
        if (c.answer)
            EXPECT_FALSE(log.contains("refused"));
        else
            EXPECT_TRUE(spinUntil([&] { return log.contains("refused"); }));
    }
}

// Another site's page frames the application's own page, which calls the bridge: refused, since the
// top page is not the customer's.
TEST_F(BridgeRoundTripTest, ALocalPageFramedByAnotherSiteGetsNoCommand) {
    ASSERT_TRUE(
        fnd::writeFileAtomically(bundleDir + "/LocalResource/framed.html",
                                 "<html><body><script>function x(){parent.postMessage('answered','*')}"
                                 "QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'x'});"
                                 "parent.postMessage('called','*')</script></body></html>")
            .ok());
    server.serve("/evil.html", "<html><body><script>addEventListener('message',function(e){"
                               "window[e.data]=true})</script>"
                               "<iframe src='portico-resource://bundle/framed.html'></iframe></body></html>");
    auto& page = makePage();
    fnd::testing::LogCapture log;
    ASSERT_TRUE(page.load(server.urlWithHost("localhost", "/evil.html"), "window.called===true"));
    EXPECT_TRUE(support::spinUntil(
        [&] {
            return log.contains(
                "refused a script message from the origin portico-resource://bundle (a child frame)");
        },
        5s));
    spinFor(300ms);
    EXPECT_EQ(page.evaluate("window.answered===true"), Value(false));
}

} // namespace
} // namespace portico
