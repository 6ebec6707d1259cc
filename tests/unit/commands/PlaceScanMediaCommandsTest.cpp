// Scan, place, motion and media commands through the bridge: what the page sends, what the services
// get, and what the page receives.
#include "helpers/BridgeHarness.h"
#include "helpers/CodePictures.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/device/testing/FakeFilePicker.h"
#include "platform/device/testing/FakeLauncher.h"
#include "platform/device/testing/FakeLocation.h"
#include "platform/device/testing/FakeMediaProbe.h"
#include "platform/device/testing/FakeMotion.h"
#include "platform/net/WifiInfo.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/LocationProviders.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;
using namespace std::chrono_literals;

// Sends page commands through a BridgeHarness built with the settings each test needs, then
// compares the scripts the engine evaluated with the text this helper builds. Fakes for the device
// are declared before the harness, so they are in place when a command reaches for them and
// outlive it. Answers that come later appear only once the harness's scheduler runs, through
// runPending or through runUntil with a time limit. State outside the harness, such as the Wi-Fi
// source, the album roots and the temporary folders, is put back by the test bodies themselves.
Answers mediaAnswer(const std::string& text, const std::string& function = "cb") {
    return {BridgeHarness::answer(function, text)};
}

TEST(PlaceCommands, LocationOnceOrUntilStoppedFromTheChosenProvider) {
    struct Case {
        const char* name;
        Value extra;
        // Scripts expected in total after three moves, not per move.
        std::size_t answers;
    };
    // The first two cases differ only in the distance key: "keep" alone still answers once, while
    // a distance of 0 counts as given and lets all three moves through.
    const Case cases[] = {
        {"keep without distance: once", {{"keep", "1"}}, 1},
        {"keep with distance 0: every fix", {{"keep", "1"}, {"distance", 0}}, 3},
        {"no keep: once", {{"distance", 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device::testing::FakeLocation gps;
        BridgeHarness harness(Value{{"JSControlGetLocation", "1"}, {"loactionService_ios", "1"}});
        Value body = {{"methodName", "getLocation"}, {"callbackMethod", "cb"}};
        body.update(c.extra);
        harness.call(body);
        Answers got;
        // evaluatedScripts() only grows, so its size is taken before each move and just the new
        // tail is added. In the once cases the second and third moves add nothing and the total
        // stays at 1.
        for (double lat : {1.0, 2.0, 3.0}) {
            const auto before = harness.engine().evaluatedScripts().size();
            gps.moveTo(lat, 100.5);
            harness.scheduler().runPending();
            const auto scripts = harness.engine().evaluatedScripts();
            got.insert(got.end(), scripts.begin() + static_cast<std::ptrdiff_t>(before), scripts.end());
        }
        ASSERT_EQ(got.size(), c.answers);
        // Both coordinates travel as strings with six decimals, so 100.5 becomes "100.500000".
        EXPECT_EQ(got[0], mediaAnswer("{\"Latitude\":\"1.000000\",\"Longitude\":\"100.500000\"}")[0]);
        // The stop is also sent in the once cases, where it must be harmless; in every case no
        // location run may be left over.
        harness.call({{"methodName", "stopLocation"}});
        EXPECT_EQ(gps.running(), 0);
    }
    // No provider chosen: nothing starts.
    device::testing::FakeLocation gps;
    BridgeHarness harness(Value{{"JSControlGetLocation", "1"}, {"loactionService_ios", "7"}});
    harness.call({{"methodName", "getLocation"}, {"callbackMethod", "cb"}});
    EXPECT_EQ(gps.starts(), 0);
}

// The map answer is the container's JSON text (pretty-printed) with its line feeds removed.
TEST(PlaceCommands, MapsAnswerTheirCodeAndNameBehindTheirOwnGate) {
    // Only the "baidumap" scheme has a handler, which is why BDMap is reported below with code 1
    // and the unknown XYZ with code 0.
    device::testing::ScopedFakeLauncher launcher;
    launcher->limitHandlersTo({"baidumap"});
    {
        // Without the jsCallNativeNav setting the page gets no answer at all, which differs from
        // an answer with code 0. The block destroys this harness before the next one is built.
        BridgeHarness harness;
        EXPECT_TRUE(harness.call({{"methodName", "checkMap"}, {"mapType", "BDMap"}, {"callbackMethod", "cb"}})
                        .empty());
    }
    BridgeHarness harness(Value{{"jsCallNativeNav", "1"}});
    // The two spaces before each key are indentation that stays behind when the line feeds go, so
    // these literals must keep them.
    EXPECT_EQ(harness.call({{"methodName", "checkMap"}, {"mapType", "BDMap"}, {"callbackMethod", "cb"}}),
              mediaAnswer(R"({  "code" : "1",  "mapType" : "BDMap"})"));
    EXPECT_EQ(harness.call({{"methodName", "checkMap"}, {"mapType", "XYZ"}, {"callbackMethod", "cb"}}),
              mediaAnswer(R"({  "code" : "0",  "mapType" : "XYZ"})"));
    // With an empty end latitude the expected answer is code 0, although the same map has just
    // answered 1 to checkMap.
    harness.call({{"methodName", "navMap"},
                  {"mapType", "BDMap"},
                  {"startlat", "1"},
                  {"startlon", "2"},
                  {"endlat", ""},
                  {"endlon", "4"},
                  {"callbackMethod", "cb"}});
    // The answer is waited for instead of being read from the call's result. The emptiness check
    // comes first because back() needs at least one script.
    EXPECT_TRUE(harness.scheduler().runUntil(
        [&] {
            const auto s = harness.engine().evaluatedScripts();
            return !s.empty() && s.back() == mediaAnswer(R"({  "code" : "0",  "mapType" : "BDMap"})")[0];
        },
        5s));
}

TEST(PlaceCommands, MotionEveryTenthOfASecondUntilStoppedAndNoPedometer) {
    device::testing::FakeMotion sensors;
    BridgeHarness harness(Value{{"isStepCount", "1"}});
    harness.call({{"methodName", "StartAccelerate"}, {"callbackMethod", "cb"}});
    // The interval is a float widened to double, about 0.1000000015. Comparing it with the double
    // 0.1 would fail, as the gap is far larger than EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(sensors.accelerometerInterval(), static_cast<double>(0.1f));
    const auto before = harness.engine().evaluatedScripts().size();
    // Three values cover rounding to six decimals (0.123456789 becomes 0.123457), a plain zero and
    // a negative number.
    sensors.accelerate({0.1234567890, 0, -1});
    harness.scheduler().runPending();
    ASSERT_EQ(harness.engine().evaluatedScripts().size(), before + 1);
    EXPECT_EQ(harness.engine().evaluatedScripts().back(),
              mediaAnswer(R"({"x":"0.123457","y":"0.000000","z":"-1.000000"})")[0]);
    harness.call({{"methodName", "StopAccelerate"}});
    EXPECT_FALSE(sensors.accelerometerRunning());
    // The step count setting is on, yet the page receives the literal text "(null)"; this is a
    // real answer and not a missing one.
    EXPECT_EQ(harness.call({{"methodName", "GetStepCount"}, {"callbackMethod", "cb"}}), mediaAnswer("(null)"));
}

TEST(PlaceCommands, TheWifiNameOrNothing) {
    // An empty name is still answered, with an empty text, so the page's function is called in
    // both passes.
    for (const std::string& ssid : {std::string("家里的网"), std::string()}) {
        // The source is shared beyond this harness, so the former one is kept and set again at the
        // end of each pass. The lambda holds its own copy of the name.
        auto previous = net::WifiInfo::setSource([ssid] { return ssid; });
        BridgeHarness harness(Value{{"is_ssid", "1"}});
        harness.call({{"methodName", "getWifiSSID"}, {"callbackMethod", "cb"}});
        EXPECT_EQ(harness.engine().evaluatedScripts().back(), mediaAnswer(ssid)[0]);
        net::WifiInfo::setSource(previous);
    }
}

TEST(ScanCommands, TheModeIsKeptAndTheAlbumAnswersThePage) {
    device::testing::FakeFilePicker picker;
    // The process number in the folder name keeps test processes that run at the same time out of
    // each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("portico-scancmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The picture encodes the very text that the page must receive once the file has been chosen.
    ASSERT_TRUE(portico::testing::codePicture("相册")->writePNG((dir / "a.png").string()));
    BridgeHarness harness(Value{{"is_qcode", "1"}});
    harness.call({{"methodName", "QRCodeAlbum"}, {"controlQRCodeResult", "0"}, {"callbackMethod", "cb"}});
    EXPECT_EQ(harness.container().bridgeFields().controlQRCodeResult, "0");
    // Choosing the file stands for the user's pick. The decoded text arrives later, hence the wait
    // that follows.
    picker.choose((dir / "a.png").string());
    EXPECT_TRUE(harness.scheduler().runUntil(
        [&] {
            const auto s = harness.engine().evaluatedScripts();
            return !s.empty() && s.back() == mediaAnswer("相册")[0];
        },
        5s));
    // "qrcoder" without a mode keeps none: a scanned text is then shown, not answered.
    harness.call({{"methodName", "qrcoder"}, {"callbackMethod", "cb"}});
    EXPECT_EQ(harness.container().bridgeFields().controlQRCodeResult, "");
    std::filesystem::remove_all(dir);
}

TEST(MediaCommands, AlbumDownloadsInThePagesOrderWithProgressToTheKeptFunction) {
    // Records the addresses it is asked about, in order; the order checks below read that record.
    device::testing::FakeMediaProbe probe;
    support::LoopbackServer server;
    const auto png = portico::testing::codePicture("p")->pngData();
    server.serve("/p.png", std::string(png.begin(), png.end()), "image/png");
    server.serve("/page.html", "<html></html>", "text/html");
    server.serve("/v.mp4", std::string(3000, 'v'), "video/mp4");
    ASSERT_TRUE(server.start());
    const auto root =
        std::filesystem::temp_directory_path() / ("portico-mediacmd-" + std::to_string(::getpid()));
    // The album roots are static settings. Pointing them at the temporary folder keeps the saved
    // files there and lets the test count them from empty.
    device::PhotoAlbum::setRoots((root / "P").string(), (root / "V").string());
    {
        // The harness lives in this inner block so that it is gone before the roots are reset and
        // the folder is deleted.
        BridgeHarness harness(Value{{"isjsDownloadFile", "1"}});
        // The page sends the list as JSON text, not as an array. It mixes a picture, an HTML page,
        // a video and a local file address.
        const std::string list = Value::array({server.url("/p.png"), server.url("/page.html"),
                                               server.url("/v.mp4"), "file:///etc/passwd"})
                                     .dump();
        harness.call(
            {{"methodName", "DownloadFile"}, {"imageUrlArray", list}, {"callbackMethod", "progress"}});
        EXPECT_EQ(harness.container().bridgeFields().saveCallback, "progress");
        // A folder that does not exist yet counts as 0, since opening an iterator on it would
        // throw. The empty braces give the end iterator.
        auto count = [](const std::filesystem::path& d) {
            return std::filesystem::exists(d) ? std::distance(std::filesystem::directory_iterator(d), {}) : 0;
        };
        ASSERT_TRUE(harness.scheduler().runUntil(
            [&] {
                return count(device::PhotoAlbum::folder(device::AlbumKind::Picture)) == 1 &&
                       count(device::PhotoAlbum::folder(device::AlbumKind::Video)) == 1;
            },
            10s));
        const auto asked = probe.asked();
        // Three entries are indexed next, so fewer must end the test here; whether the file
        // address was looked at as well is left open.
        ASSERT_GE(asked.size(), 3u);
        EXPECT_EQ(asked[0], server.url("/p.png")) << "looked at in the page's order";
        EXPECT_EQ(asked[1], server.url("/page.html"));
        EXPECT_EQ(asked[2], server.url("/v.mp4"));
        const auto scripts = harness.engine().evaluatedScripts();
        // Searched for anywhere in the list, because other progress scripts may come before or
        // after it.
        EXPECT_NE(std::find(scripts.begin(), scripts.end(), mediaAnswer("1.000000", "progress")[0]),
                  scripts.end());
    }
    device::PhotoAlbum::setRoots("", "");
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace portico
