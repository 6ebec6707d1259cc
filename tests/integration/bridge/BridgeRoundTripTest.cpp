// The road of one bridge request through a real WebKitGTK page: the page-side function, the private
// relay with the frame's origin, the dispatcher's gate and the answer in the frame that called.
#include "bridge/BridgeCommandTable.h"
#include "bridge/handlers/BridgeHandlers.h"
#include "core/UUID.h"
#include "gtk/ResourceExtension.h"
#include "gtk/WebKitEngine.h"
#include "gtk/WebKitWidget.h"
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

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using support::spinFor;
using support::spinUntil;

class BridgeRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        gtk::installWebKitEngine();
        gtk::installLocalResourceRouting(std::string(PORTICO_BINARY_DIR) + "/web-extensions");
        portico::testing::resetBridgeCommandTable();
        ASSERT_TRUE(plugBridgeHandlers(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
        char pattern[] = "/tmp/portico-bridge-it-XXXXXX";
        bundleDir = mkdtemp(pattern);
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
        if (window) gtk_window_destroy(window);
        container.reset();
        portico::testing::resetSettings();
        fnd::Bundle::resetMain();
        std::filesystem::remove_all(bundleDir);
    }

    void makeContainer() {
        container = PWKWebView::create({0, 0, 375, 667});
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 375, 667);
        gtk_window_set_child(window, gtk::webKitWidget(*container->myWebView()));
        gtk_window_present(window);
    }

    Value evaluate(const std::string& script) {
        std::optional<fnd::Result<Value>> result;
        container->myWebView()->evaluateJavaScript(script,
                                                   [&](fnd::Result<Value> r) { result = std::move(r); });
        if (!spinUntil([&] { return result.has_value(); }, 5s) || !result->ok()) return Value();
        return **result;
    }
    bool waitFor(const std::string& condition) {
        return spinUntil([&] { return evaluate(condition) == Value(true); }, 10s);
    }

    support::LoopbackServer server;
    fnd::testing::ScopedMemoryKeychain keychain;
    std::string bundleDir;
    std::shared_ptr<PWKWebView> container;
    GtkWindow* window = nullptr;
};

TEST_F(BridgeRoundTripTest, TopPageAndChildFrameEachGetTheIdentifierAndForeignFramesAreRefused) {
    server.serve("/index.html", "<html><body><script>window.answers=[];function gotId(id){answers.push(id)}"
                                "window.addEventListener('message',function(e){if(e.data==='foreignCalled')"
                                "window.foreignCalled=true});</script>"
                                "<iframe src='/child.html'></iframe></body></html>");
    server.serve("/child.html", "<html><body><script>window.answers=[];function gotId(id){answers.push(id)}"
                                "</script></body></html>");
    server.serve("/foreign.html",
                 "<html><body><script>QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'gotId'});"
                 "parent.postMessage('foreignCalled','*');</script></body></html>");
    makeContainer();
    container->myWebView()->loadRequest(webview::URLRequest(server.url("/index.html")));
    ASSERT_TRUE(
        waitFor("document.readyState==='complete'&&!!frames[0]&&frames[0].document.readyState==='complete'"
                "&&typeof frames[0].gotId==='function'"));
    // The user agent was in force for the first load.
    EXPECT_EQ(evaluate("navigator.userAgent.endsWith('qzm/1.0')"), Value(true));

    evaluate("QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'gotId'}),true");
    ASSERT_TRUE(waitFor("answers.length===1"));
    evaluate("frames[0].QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'gotId'}),true");
    ASSERT_TRUE(waitFor("frames[0].answers.length===1"));
    EXPECT_EQ(evaluate("answers.length"), Value(1));
    const Value identifier = UUID::getUUID();
    EXPECT_EQ(evaluate("answers[0]"), identifier);
    EXPECT_EQ(evaluate("frames[0].answers[0]"), identifier);

    // A frame of another origin calls: nothing is answered anywhere and the refusal is logged.
    fnd::testing::LogCapture log;
    evaluate("var f=document.createElement('iframe');f.src='" +
             server.urlWithHost("localhost", "/foreign.html") + "';document.body.appendChild(f);true");
    ASSERT_TRUE(waitFor("window.foreignCalled===true"));
    spinFor(300ms);
    EXPECT_EQ(evaluate("answers.length"), Value(1));
    EXPECT_EQ(evaluate("frames[0].answers.length"), Value(1));
    EXPECT_TRUE(log.contains("refused"));
}

TEST_F(BridgeRoundTripTest, AnAnswerArrivesExactlyAsTheHandlerMadeIt) {
    server.serve("/index.html", "<html><body><script>window.got=null;function take(a){window.got=a}</script>"
                                "</body></html>");
    makeContainer();
    container->myWebView()->loadRequest(webview::URLRequest(server.url("/index.html")));
    ASSERT_TRUE(waitFor("document.readyState==='complete'&&typeof take==='function'"));
    const std::string tricky =
        "it's a \\ \"quote\"\nnext line\r\n</script><script>alert(1)</script>\u2028end";
    JSSDKManager::callBackWebView(container->myWebView(), "take", tricky);
    ASSERT_TRUE(waitFor("window.got!==null"));
    EXPECT_EQ(evaluate("window.got"), Value(tricky));
}

TEST_F(BridgeRoundTripTest, AReplacedPageIsServedFromTheBundle) {
    server.serve("/replaced.html", "<html><body><p id='from'>from the network</p></body></html>");
    makeContainer();
    container->myWebView()->loadRequest(webview::URLRequest(server.url("/replaced.html")));
    ASSERT_TRUE(waitFor("!!document.getElementById('from')&&document.readyState==='complete'"));
    EXPECT_EQ(evaluate("document.getElementById('from').textContent"), Value("from the bundle"));
    EXPECT_EQ(evaluate("location.protocol"), Value("portico-resource:"));
}

TEST_F(BridgeRoundTripTest, AMatchedSubresourceOfACustomerPageComesFromTheBundle) {
    server.serve("/shop.html", "<html><head><script src='/static/app.js'></script>"
                               "<script src='" +
                                   server.urlWithHost("localhost", "/static/app.js") +
                                   "'></script></head><body></body></html>");
    server.serve("/static/app.js", "window.from=(window.from||'')+'network';", "text/javascript");
    makeContainer();
    container->myWebView()->loadRequest(webview::URLRequest(server.url("/shop.html")));
    ASSERT_TRUE(waitFor("location.pathname==='/shop.html'&&document.readyState==='complete'"));
    // The customer's script comes from the bundle; the same path on another host from the network.
    EXPECT_EQ(evaluate("window.from"), Value("bundlenetwork"));
    EXPECT_EQ(evaluate("location.protocol"), Value("http:"));
}

} // namespace
} // namespace portico
