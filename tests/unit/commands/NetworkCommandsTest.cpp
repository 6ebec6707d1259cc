// Network commands against a fake reachability: the type on demand and the answers to changes.
#include "app/SliderViewController.h"
#include "core/NotificationNames.h"
#include "helpers/BridgeHarness.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/testing/FakeReachability.h"
#include "web/ViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portico {
namespace {

using fnd::Value;
using net::NetworkStatus;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;

// Checks the bridge's network commands by replacing the reachability with a scoped fake and
// comparing the scripts the engine evaluates with the expected callback answers. The first test
// asks for the type on demand, the second posts reachability changes itself and follows one
// monitoring session from start to close, and the third changes the fake's status and watches the
// notifications a web page screen sends out. Work is queued on the harness's scheduler, so a
// change counts as delivered only after its pending tasks have run.
const Value kNetworkGatesOpen = {{"isNetwork", "1"}, {"JSGetNetworkType", "1"}};

TEST(NetworkCommands, TypeOnDemand) {
    struct Case {
        NetworkStatus status;
        const char* technology;
        const char* netType;     // "getNetType"
        const char* networkType; // "getNetworkType"
    };
    // The two commands answer differently for the same state: "getNetType" resolves the radio
    // technology, while "getNetworkType" gives one text for all cellular rows. With WWAN and an
    // empty technology the first answers "未知网络" and the second still "2G,3G,4G网络".
    for (const auto& c : std::vector<Case>{
             {NetworkStatus::ReachableViaWiFi, "", "Wifi", "WiFi"},
             {NetworkStatus::ReachableViaWWAN, "CTRadioAccessTechnologyLTE", "4G", "2G,3G,4G网络"},
             {NetworkStatus::ReachableViaWWAN, "CTRadioAccessTechnologyEdge", "2G", "2G,3G,4G网络"},
             {NetworkStatus::ReachableViaWWAN, "", "未知网络", "2G,3G,4G网络"},
             {NetworkStatus::NotReachable, "", "未连接", "NotReachable"}}) {
        SCOPED_TRACE(c.netType);
        // Declared before the harness, so the fake is in place while the harness is built and is
        // destroyed after it.
        net::testing::ScopedFakeReachability reachability(c.status);
        reachability->setRadioAccessTechnology(c.technology);
        BridgeHarness harness(kNetworkGatesOpen);
        EXPECT_EQ(harness.call({{"methodName", "getNetType"}, {"callbackMethod", "cb"}}),
                  Answers{BridgeHarness::answer("cb", c.netType)});
        EXPECT_EQ(harness.call({{"methodName", "getNetworkType"}, {"callbackMethod", "cb"}}),
                  Answers{BridgeHarness::answer("cb", c.networkType)});
    }
}

TEST(NetworkCommands, ChangesAreAnsweredOnceEachUntilClosed) {
    net::testing::ScopedFakeReachability reachability(NetworkStatus::ReachableViaWiFi);
    BridgeHarness harness(kNetworkGatesOpen);
    auto root = SliderViewController::sharedSliderController();
    // Returns only the scripts added by this one change: it notes the count first, posts the raw
    // status, runs the queued work and copies the tail from that count on.
    auto change = [&harness](int status) {
        const auto before = harness.engine().evaluatedScripts().size();
        fnd::NotificationCenter::defaultCenter().post(notification::kNetworkReachabilityChangedNotification,
                                                      status);
        harness.scheduler().runPending();
        auto scripts = harness.engine().evaluatedScripts();
        return Answers(scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
    };
    harness.call({{"methodName", "monitorNetWork"}, {"callbackMethod", "first"}});
    // The second registration replaces the first: the answers below go to "net" alone, none to
    // "first".
    harness.call({{"methodName", "monitorNetWork"}, {"callbackMethod", "net"}});
    EXPECT_EQ(root->networkType(), "Wifi");
    // Wi-Fi after "Wifi": the texts differ, so one answer to the last function; a repeat says nothing.
    EXPECT_EQ(change(1), Answers{BridgeHarness::answer("net", "WIFI")});
    EXPECT_EQ(change(1), Answers{});
    // Status 2 says only that the link is cellular, so the technology has to be set before the
    // change is posted for the answer to become "3G".
    reachability->setRadioAccessTechnology("CTRadioAccessTechnologyHSDPA");
    EXPECT_EQ(change(2), Answers{BridgeHarness::answer("net", "3G")});
    EXPECT_EQ(change(0), Answers{BridgeHarness::answer("net", "未连接")});
    // 9 is no status the other steps use; it is answered as an unknown network instead of being
    // dropped.
    EXPECT_EQ(change(9), Answers{BridgeHarness::answer("net", "未知网络")});
    harness.call({{"methodName", "CloseMonitorNetWork"}});
    // The last answer was "未知网络", so status 1 would be a new text; the silence comes from closing
    // and not from the suppression of repeats.
    EXPECT_EQ(change(1), Answers{});
    // The root controller is shared, so it is reset here to keep this test's network type from
    // reaching the next one.
    portico::testing::resetSliderViewController();
}

TEST(NetworkCommands, TheWebPageScreenAnnouncesEveryChange) {
    net::testing::ScopedFakeReachability reachability(NetworkStatus::ReachableViaWiFi);
    BridgeHarness harness(kNetworkGatesOpen);
    // Declared before the observer, whose callback writes into it by reference, so it outlives the
    // observer.
    std::vector<Value> posted;
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kNetworkReachabilityChangedNotification,
        [&posted](const fnd::Notification& n) { posted.push_back(n.object); });
    auto screen = ViewController::create();
    screen->beginUrl = BridgeHarness::kPage;
    screen->loadViewIfNeeded();
    reachability->setStatus(NetworkStatus::NotReachable);
    // Run after each status so that the two changes are delivered one by one, not judged together
    // at the end.
    harness.scheduler().runPending();
    reachability->setStatus(NetworkStatus::ReachableViaWWAN);
    harness.scheduler().runPending();
    // The list holds 0 for NotReachable and 2 for ReachableViaWWAN; the Wi-Fi state present when
    // the screen loaded is not announced.
    EXPECT_EQ(posted, (std::vector<Value>{0, 2}));
}

} // namespace
} // namespace portico
