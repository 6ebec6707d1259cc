// The bridge under load and under abuse on real WebKitGTK: a page that fires calls from its top page
// and its child frame without waiting, and a page that sends bodies no page of the site would send.
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "core/UUID.h"
#include "gtk/WebKitEngine.h"
#include "helpers/PorticoTest.h"
#include "helpers/gtk/ContainerPage.h"
#include "platform/foundation/testing/MemoryKeychain.h"
#include "settings/GetPlist.h"
#include "support/LoopbackServer.h"
#include "support/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace portico {
namespace {

using namespace std::chrono_literals;
using fnd::Value;
using testing::ContainerPage;

// Both frames answer through a proxy `cb`: the callback "cb.t17" is call 17 of the top page, and
// whichever frame receives it records the call and the frame it arrived in, in one list on the top
// page ("t17@c" would be the top page's call 17 arriving in the child frame).
constexpr const char* kFloodScript = R"JS(<script>
window.cb = new Proxy({}, {get: function (t, name) {
  return function () { top.got.push(String(name) + '@' + (self === top ? 't' : 'c')); };
}});
window.fire = function (prefix, count, chunk) {
  var i = 0;
  (function step() {
    for (var end = Math.min(count, i + chunk); i < end; ++i)
      QZMJSBridge({methodName: 'getDeviceIdentifier', callbackMethod: 'cb.' + prefix + i});
    if (i < count) setTimeout(step, 0); else top.fired.push(prefix);
  })();
};
if (self === top) {
  window.got = []; window.fired = []; window.ticks = 0;
  setInterval(function () { ++ticks; }, 10);
}
</script>)JS";

// Resident memory of this (the UI) process, after returning freed heap to the system.
double residentMegabytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A timer of the UI process's main loop and the longest pause between its ticks.
struct UiTimer {
    static constexpr guint kIntervalMs = 10;
    int ticks = 0;
    gint64 last = g_get_monotonic_time();
    gint64 longestGap = 0;
    guint source = g_timeout_add(kIntervalMs, &UiTimer::tick, this);
    ~UiTimer() { g_source_remove(source); }
    static gboolean tick(gpointer self) {
        auto* timer = static_cast<UiTimer*>(self);
        const gint64 now = g_get_monotonic_time();
        timer->longestGap = std::max(timer->longestGap, now - timer->last);
        timer->last = now;
        ++timer->ticks;
        return G_SOURCE_CONTINUE;
    }
};

class BridgeFloodTest : public portico::testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        gtk::installWebKitEngine();
        ASSERT_TRUE(plugCommands(BridgeCommandTable::shareInstance()).ok());
        ASSERT_TRUE(server.start());
        server.serve("/flood.html", std::string("<html><body>") + kFloodScript +
                                        "<iframe src='/flood-child.html'></iframe></body></html>");
        server.serve("/flood-child.html", std::string("<html><body>") + kFloodScript + "</body></html>");
        ContainerPage::serveBridgePage(server);
        portico::testing::installSettings(
            {{"MainUrl", server.url("/index.html")}, {"JSControlDeviceID", "1"}});
        page = std::make_unique<ContainerPage>();
    }
    void TearDown() override {
        page.reset();
        PorticoTest::TearDown();
    }

    // Both frames fire `each` calls, in chunks, interleaved; waits until every answer is in.
    bool flood(int each) {
        page->evaluate("got=[];fired=[];frames[0].fire('c'," + std::to_string(each) + ",250);fire('t'," +
                       std::to_string(each) + ",250);true");
        return page->waitFor("got.length>=" + std::to_string(2 * each), 300s);
    }

    support::LoopbackServer server;
    fnd::testing::ScopedMemoryKeychain keychain;
    std::unique_ptr<ContainerPage> page;
};

TEST_F(BridgeFloodTest, TwentyThousandCallsFromTwoFramesAreEachAnsweredOnceInOrderInTheirFrame) {
    constexpr int kEach = 10000;
    ASSERT_TRUE(
        page->load(server.url("/flood.html"),
                   "document.readyState==='complete'&&!!frames[0]&&typeof frames[0].fire==='function'"));
    // A first, smaller flood fills what the engine and the process keep anyway.
    ASSERT_TRUE(flood(1000));
    const double before = residentMegabytes();

    UiTimer timer;
    const int pageTicksBefore = page->evaluate("ticks").get<int>();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(flood(kEach));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int uiTicks = timer.ticks;
    const int pageTicks = page->evaluate("ticks").get<int>() - pageTicksBefore;
    // An answer that came twice would have arrived before the answer to a later call.
    ASSERT_TRUE(page->waitFor("fired.length===2"));
    page->evaluate("QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'cb.s0'}),true");
    ASSERT_TRUE(page->waitFor("got[got.length-1].startsWith('s0@')"));

    const Value got = page->evaluate("got.slice(0,-1)");
    ASSERT_TRUE(got.is_array());
    EXPECT_EQ(got.size(), 2u * kEach);
    std::map<char, int> next = {{'t', 0}, {'c', 0}};
    int inCallingFrame = 0;
    for (const auto& entry : got) {
        const std::string text = entry.get<std::string>();
        const auto at = text.find('@');
        const char frame = text[0];
        const int call = std::stoi(text.substr(1, at - 1));
        // Exactly once and in order, per calling frame.
        ASSERT_EQ(call, next[frame]) << text;
        ++next[frame];
        if (text[at + 1] == frame) ++inCallingFrame;
    }
    EXPECT_EQ(next['t'], kEach);
    EXPECT_EQ(next['c'], kEach);
    // Each answer arrived in the frame that asked for it, however the two frames' calls interleaved.
    EXPECT_EQ(inCallingFrame, 2 * kEach);

    // The window stayed responsive: the UI's timer and the page's timer kept firing.
    EXPECT_GT(uiTicks, 0);
    EXPECT_GT(pageTicks, 0);

    page->evaluate("got=[];true");
    support::spinFor(200ms);
    const double after = residentMegabytes();
    std::printf("bridge flood: %d calls, %zu answers in %.1f s (%.0f calls/s); %d answered in the calling "
                "frame; UI timer %d ticks, longest pause %.0f ms; page timer %d ticks; UI process %.1f MB "
                "before, %.1f MB after (%+.1f MB)\n",
                2 * kEach, got.size(), seconds, 2 * kEach / seconds, inCallingFrame, uiTicks,
                static_cast<double>(timer.longestGap) / 1000.0, pageTicks, before, after, after - before);
    // Generous: what a flood may leave behind in allocator pages and engine caches, far below what
    // 20,000 kept messages or answers would hold.
    EXPECT_LT(after - before, 40.0);
}

// Bodies no page of the site sends: nothing is answered, nothing runs that the page did not write,
// and the bridge still answers a sound call afterwards (the process is alive).
TEST_F(BridgeFloodTest, MalformedBodiesGetNoAnswer) {
    ASSERT_TRUE(page->loadBridgePage(server));
    const std::vector<std::pair<const char*, std::string>> bodies = {
        {"not JSON, through the relay",
         "document.dispatchEvent(new CustomEvent('portico-relay',{detail:'{not json',cancelable:true}))"},
        {"a text body", "QZMJSBridge('methodName=getDeviceIdentifier&callbackMethod=answered')"},
        {"deeply nested", "(function(){var v={methodName:'getDeviceIdentifier',callbackMethod:'answered'};"
                          "for(var i=0;i<100000;++i)v=[v];try{QZMJSBridge(v)}catch(e){}"
                          "v={};for(var i=0;i<2000;++i)v={methodName:'getDeviceIdentifier',"
                          "callbackMethod:'answered',inner:v};v=[v];QZMJSBridge(v)})()"},
        {"10 MB command name",
         "QZMJSBridge({methodName:'getDeviceIdentifier'+'x'.repeat(10<<20),callbackMethod:'answered'})"},
        {"10 MB callback name", "QZMJSBridge({methodName:'getDeviceIdentifier',"
                                "callbackMethod:'answered'+'x'.repeat(10<<20)})"},
        {"invalid UTF-8 in the command name",
         "QZMJSBridge({methodName:'getDevice\\uD800Identifier',callbackMethod:'answered'})"},
        {"invalid UTF-8 in the callback name",
         "QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'answ\\uDC00ered'})"},
        {"callback name with a quote",
         "QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:\"answered');injected=1;//\"})"},
        {"callback name with a double quote",
         "QZMJSBridge({methodName:'getDeviceIdentifier',callbackMethod:'answered\"]);injected=1;//'})"},
        {"callback name that is a call", "QZMJSBridge({methodName:'getDeviceIdentifier',"
                                         "callbackMethod:'answered(injected=1)'})"},
    };
    for (const char* frame : {"window", "frames[0]"}) {
        for (const auto& [what, script] : bodies) {
            SCOPED_TRACE(std::string(frame) + ": " + what);
            page->evaluate(std::string(frame) + ".answers=[];" + frame + ".injected=0;" + frame + ".eval(" +
                           Value(script).dump() + ");" + frame +
                           ".QZMJSBridge({methodName:"
                           "'getDeviceIdentifier',callbackMethod:'answered'});true");
            // The sound call was sent last; once its answer is in, any answer to the bad body would be.
            ASSERT_TRUE(page->waitFor(std::string(frame) + ".answers.length>0", 30s));
            support::spinFor(50ms);
            EXPECT_EQ(page->evaluate(std::string(frame) + ".answers"), Value::array({UUID::getUUID()}));
            EXPECT_EQ(page->evaluate("window.injected|frames[0].injected"), Value(0));
        }
    }
}

} // namespace
} // namespace portico
