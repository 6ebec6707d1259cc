// Where bridge answers go on the real engine while pages come and go: never into a page of another
// site that is still showing while the app loads the customer's page.
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "gtk/WebKitEngine.h"
#include "helpers/PorticoTest.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "platform/webview/URLRequest.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace portico {
namespace {

using namespace std::chrono_literals;
using testing::ContainerPage;

class BridgeAnswersTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        gtk::installWebKitEngine();
        ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
        portico::testing::installSettings(
            {{"MainUrl", server.url("/index.html")}, {"JSControlDeviceID", "1"}});
    }

    support::LoopbackServer server;
    fnd::testing::ScopedMemoryKeychain keychain;
};

// A page of another site (the user followed a link there) frames one of the customer's pages, which
// keeps calling. The app then loads the customer's page, which takes a moment to answer: until the
// load commits, the other site's page is still the one shown, and it must not receive the answers.
TEST_F(BridgeAnswersTest, AForeignTopPageGetsNoAnswerWhileTheAppLoadsTheCustomersPage) {
    constexpr int kLoads = 50;
    std::atomic<int> leaks{0};
    server.server().Post("/leak", [&](const httplib::Request&, httplib::Response& response) {
        ++leaks;
        response.set_content("", "text/plain");
    });
    server.server().Get("/slow.html", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(300ms);
        response.set_content("<html><body>the customer's page</body></html>", "text/html");
    });
    // Whatever way an answer could reach the other site's page, it reports it.
    server.serve("/foreign.html",
                 "<html><body><script>window.iframeOJB=null;"
                 "window.answered=function(t){navigator.sendBeacon('/leak',String(t))};"
                 "window.addEventListener('message',function(e){if(e.data==='calling')window.calling=true;"
                 "else navigator.sendBeacon('/leak',JSON.stringify(e.data))});</script>"
                 "<iframe src='" +
                     server.url("/caller.html") + "'></iframe></body></html>");
    server.serve("/caller.html", "<html><body><script>window.answered=function(){};"
                                 "setInterval(function(){QZMJSBridge({methodName:'getDeviceIdentifier',"
                                 "callbackMethod:'answered'})},2);parent.postMessage('calling','*');"
                                 "</script></body></html>");
    ContainerPage page;
    const std::string foreign = server.urlWithHost("localhost", "/foreign.html");
    for (int load = 0; load < kLoads; ++load) {
        ASSERT_TRUE(page.load(foreign, "window.calling===true")) << load;
        ASSERT_TRUE(page.load(server.url("/slow.html"),
                              "location.pathname==='/slow.html'&&document.readyState==='complete'"))
            << load;
    }
    // A beacon sent before the last load committed has reached the server before this round trip.
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_TRUE(client.Get("/slow.html"));
    EXPECT_EQ(leaks.load(), 0);
}

} // namespace
} // namespace portico
