// Devices that are missing or refused, and transfers that break: every device command gives its own
// answer or none, shows what it shows, stays silent however long one waits, and the page is answered
// again right after. A download that breaks, fails or brings the wrong thing leaves no file; local
// addresses and a picture of a billion pixels are refused.
#include "helpers/BlackAndWhitePng.h"
#include "helpers/BridgeHarness.h"

#include "platform/device/DownloadFolder.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/testing/FakeCamera.h"
#include "platform/device/testing/FakeContacts.h"
#include "platform/device/testing/FakeLocation.h"
#include "platform/device/testing/FakeMediaProbe.h"
#include "platform/device/testing/FakeMicrophone.h"
#include "platform/device/testing/FakeMotion.h"
#include "platform/foundation/Paths.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/BarCodeViewController.h"
#include "services/PlayerVC.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace portico {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fnd::Value;
using testing::BridgeHarness;
using Answers = std::vector<std::string>;

// One of each device fake, then a container on a screen of the key window (alerts and screens need
// one), with the settings of a row.
struct Stage {
    // The container is hung on the screen and the screen made the window's root before anything is
    // asked. Draining the scheduler then keeps work left over from the set-up out of what a row
    // measures.
    explicit Stage(const Value& settings) : harness(settings) {
        screen = std::make_shared<ui::ViewController>();
        screen->view()->addSubview(harness.container().shared_from_this());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        harness.scheduler().runPending();
    }
    // The body runs before the members are destroyed, so a presented screen is dismissed and its
    // last work done while the fakes and the harness still exist.
    ~Stage() {
        if (screen->presentedViewController()) screen->dismissViewController(ui::Animated::No);
        harness.scheduler().runPending();
    }
    // Every answer the page has received since the stage was set.
    Answers answers() {
        // The start is capped at the number of scripts: should there be fewer than before, the
        // result is empty instead of an iterator past the end.
        auto all = harness.engine().evaluatedScripts();
        return Answers(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    }

    // The fakes stand before the harness so that they are in place when the container is built and
    // are destroyed after it.
    device::testing::FakeCamera camera;
    device::testing::ScopedFakeContacts contacts;
    device::testing::FakeLocation gps;
    device::testing::FakeMotion motion;
    device::testing::FakeMicrophone microphone;
    // The network is up in these rows, so a missing answer is down to the device.
    net::testing::ScopedFakeReachability reachability{net::NetworkStatus::ReachableViaWiFi};
    BridgeHarness harness;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
    // The number of scripts to skip in answers(). The test sets it just before the commands; at 0,
    // what was evaluated during set-up counts as well.
    std::size_t before = 0;
};

// The text comes first here and the function second, the reverse of BridgeHarness::answer. The
// default is the "cb" that the table test puts into its bodies.
std::string answer(const std::string& text, const std::string& function = "cb") {
    return BridgeHarness::answer(function, text);
}

// A row puts the device into a state, sends its commands, lets the device react and then waits a
// minute of scheduler time. After that the answers, the alert and the presented screen must be
// exactly those of the row, and a further command must still be answered.
TEST(MissingDevicesAndBrokenTransfers, ADeviceMissingOrRefusedGivesItsAnswerOrSilenceAndNeverHolds) {
    // The gates are open so that a refusal comes from the device and not from a switch. Speech has
    // no switch here, which is what its row relies on. The alert for refused location shows the
    // startlocationmessage given here.
    const Value open = {{"is_qcode", "1"},
                        {"isContacts", "1"},
                        {"JSControlGetLocation", "1"},
                        {"isStepCount", "1"},
                        {"interceptVideo", "1"},
                        {"startlocationtext", "定位未授权"},
                        {"startlocationmessage", "请允许定位"}};
    struct Row {
        const char* name;
        Value settings;                     // on top of `open`
        std::function<void(Stage&)> device; // the device's state before the commands
        std::vector<Value> bodies;
        std::function<void(Stage&)> after; // what the device does once asked
        Answers answers;
        std::string alert;  // the message of the alert on screen, "" for none
        std::string screen; // the type of the screen presented, "" for none
    };
    using CE = device::CameraError;
    // loactionService_ios picks the location provider: "2" the system's, "0" Tencent's, "1"
    // Baidu's. They react differently to trouble: with location switched off the system provider
    // shows an alert, while Baidu's stays silent.
    const Row rows[] = {
        {"camera refused: the scanner's masks, no answer",
         {},
         [](Stage& s) { s.camera.setOpenError(CE::Denied); },
         {{{"methodName", "qrcoder"}, {"controlQRCodeResult", "0"}}},
         {},
         {},
         "",
         "BarCodeViewController"},
        {"no camera: the same",
         {},
         [](Stage& s) { s.camera.setOpenError(CE::NoCamera); },
         {{{"methodName", "qrcoder"}, {"controlQRCodeResult", "0"}}},
         {},
         {},
         "",
         "BarCodeViewController"},
        {"contacts refused: nothing, no list",
         {},
         [](Stage& s) { s.contacts->status = device::ContactsAuthorization::Denied; },
         {{{"methodName", "getAllContact"}},
          {{"methodName", "getContact"}},
          {{"methodName", "addContact"}, {"contact", {{"firstName", "A"}}}}},
         {},
         {},
         "",
         ""},
        {"contacts asked and refused: nothing",
         {},
         [](Stage& s) {
             // Unlike the row before, permission is still open: the command has to ask first, and
             // the fake then refuses. This covers the path through the question.
             s.contacts->status = device::ContactsAuthorization::NotDetermined;
             s.contacts->grant = false;
         },
         {{{"methodName", "getAllContact"}}},
         {},
         {},
         "",
         ""},
        {"location refused, system provider: the settings alert",
         {{"loactionService_ios", "2"}},
         [](Stage& s) { s.gps.setAuthorization(device::LocationAuthorization::Denied); },
         {{{"methodName", "getLocation"}}},
         {},
         {},
         "请允许定位",
         ""},
        {"location off, system provider: the services alert",
         {{"loactionService_ios", "2"}},
         [](Stage& s) { s.gps.setServicesEnabled(false); },
         {{{"methodName", "getLocation"}, {"keep", "1"}, {"distance", 0}}},
         {},
         {},
         "请在手机设置中开启定位服务",
         ""},
        {"no position found, system provider: its failure text",
         {{"loactionService_ios", "2"}},
         {},
         {{{"methodName", "getLocation"}}},
         [](Stage& s) { s.gps.fail(device::LocationError::Failed); },
         {answer("定位失败")},
         "",
         ""},
        {"location refused, Tencent: the settings alert",
         {{"loactionService_ios", "0"}},
         {},
         {{{"methodName", "getLocation"}}},
         [](Stage& s) { s.gps.fail(device::LocationError::Denied); },
         {},
         "请允许定位",
         ""},
        {"location off, Baidu: nothing",
         {{"loactionService_ios", "1"}},
         {},
         {{{"methodName", "getLocation"}}},
         [](Stage& s) { s.gps.fail(device::LocationError::ServicesOff); },
         {},
         "",
         ""},
        {"no motion sensors: nothing",
         {},
         [](Stage& s) { s.motion.setSensors(false, false); },
         {{{"methodName", "StartGyro"}}, {{"methodName", "StartAccelerate"}}},
         {},
         {},
         "",
         ""},
        {"microphone refused: no recording, the way to the settings, the stop still answers",
         {},
         [](Stage& s) { s.microphone.setAuthorization(device::MicrophoneAuthorization::Denied); },
         {{{"methodName", "StartRecord"}},
          {{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}},
          {{"methodName", "StopRecord"}}},
         {},
         {answer("1")},
         "去设置一下吧",
         ""},
        {"microphone asked and refused: no recording",
         {},
         [](Stage& s) {
             // The same for the microphone: the refusal arrives only after StartRecord has asked,
             // and no recording may begin on the way.
             s.microphone.setAuthorization(device::MicrophoneAuthorization::NotDetermined);
             s.microphone.setGrant(false);
         },
         {{{"methodName", "StartRecord"}}},
         {},
         {},
         "",
         ""},
        {"no microphone: no recording, the stop still answers",
         {},
         [](Stage& s) { s.microphone.setAvailable(false); },
         {{{"methodName", "StartRecord"}}, {{"methodName", "StopRecord"}}},
         {},
         {answer("1")},
         "",
         ""},
        {"speech switched off: the gate's alert",
         {},
         {},
         {{{"methodName", "SpeechSynthesis"}, {"text", "你好"}}},
         {},
         {},
         "没有开启语音识别功能",
         ""},
        {"no video support: the player page, nothing answered",
         {},
         {},
         {{{"methodName", "playVideo"}, {"videoUrl", "https://shop.example.com/v.webm"}, {"title", "片"}}},
         {},
         {},
         "",
         "PlayerVC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Value settings = open;
        // A row written with {} has no settings object to merge. Where there is one, its keys win
        // over those of `open`.
        if (row.settings.is_object()) settings.update(row.settings);
        Stage stage(settings);
        if (row.device) row.device(stage);
        // Counted after the device is prepared and before the first command, so answers() returns
        // only what the commands brought about.
        stage.before = stage.harness.engine().evaluatedScripts().size();
        // A copy, because the table is const and the body still needs its callbackMethod.
        for (Value body : row.bodies) {
            body["callbackMethod"] = "cb";
            stage.harness.call(body);
        }
        stage.harness.scheduler().advance(0.1); // the system provider starts 0.05 s after it is asked
        // A failure has to meet a request that is under way, so it comes after the commands and
        // after the delay above.
        if (row.after) row.after(stage);
        stage.harness.scheduler().runPending();
        // Whatever waits for the device has had a minute.
        stage.harness.scheduler().advance(60);
        EXPECT_EQ(stage.answers(), row.answers);
        // There may be no alert at all; that is compared as "", just like a row that expects none.
        const auto alert = ui::testing::lastAlert();
        EXPECT_EQ(alert ? alert->message() : "", row.alert);
        // An alert is presented in the same way as a screen. The cast sorts alerts out, so a row
        // that shows only an alert expects "" as its screen.
        auto shown = stage.screen->presentedViewController();
        EXPECT_EQ(shown && !std::dynamic_pointer_cast<ui::AlertController>(shown) ? shown->typeName() : "",
                  row.screen);
        // The page is answered again at once.
        EXPECT_EQ(stage.harness.call({{"methodName", "GetStepCount"}, {"callbackMethod", "steps"}}),
                  Answers{answer("(null)", "steps")});
        // A refused or missing device must not be left running: no recording is open and no motion
        // sensor is still delivering.
        EXPECT_EQ(stage.microphone.running(), 0);
        EXPECT_EQ(stage.motion.gyroRunning() || stage.motion.accelerometerRunning(), false);
    }
}

// A server that breaks off after a part of what it announced, answers 404, or an error page.
class BrokenTransfersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id, and an earlier run may have had the same one,
        // so whatever it left behind is deleted first.
        root = fs::temp_directory_path() / ("portico-broken-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // 30000 x 30000 makes 900 million pixels. The picture is complete and well formed, so it
        // has to be refused for its size and not for damage.
        huge = testing::blackAndWhitePng(30000, 30000);
        for (const char* path : {"/dropped.png", "/dropped.mp4", "/dropped.pdf"}) {
            server.server().Get(path, [](const httplib::Request& request, httplib::Response& response) {
                // The 8 bytes of the PNG signature and 4092 filler bytes, 4100 in all: it passes
                // for a picture at first sight but holds no image.
                const std::string start = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4092, 'x');
                // Answered in full, with the signature and four bytes more. The address therefore
                // passes as a picture, and the break comes later, in the transfer itself.
                if (request.has_header("Range")) { // the picture sniff asks for the first bytes
                    response.status = 206;
                    return response.set_content(start.substr(0, 12), "image/png");
                }
                // Announces 100000 bytes but delivers 4100. The first call, at offset 0, writes
                // them; the next comes at offset 4100 and returns false, which makes the server
                // drop the connection with 95900 bytes owing. The text is captured by value
                // because the provider runs after the handler has returned.
                response.set_content_provider(
                    100000, "application/octet-stream",
                    [start](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        if (offset >= start.size()) return false; // the connection breaks here
                        sink.write(start.data() + offset, start.size() - offset);
                        return true;
                    });
            });
        }
        // These answers have a status and no body.
        for (const char* path : {"/missing.png", "/missing.mp4", "/missing.pdf"})
            server.server().Get(path, [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        // These have a body that could be stored as if it were the file, so the status or the
        // content type has to stop it.
        for (const char* path : {"/error.png", "/error.mp4", "/error.pdf"})
            server.server().Get(path, [](const httplib::Request&, httplib::Response& r) {
                r.status = 500;
                r.set_content("<html><body>服务器错误</body></html>", "text/html");
            });
        // This transfer succeeds; the refusal can come only once the picture is looked at.
        server.serve("/huge.png", huge, "image/png");
        // A fatal failure in SetUp keeps the test body from running, so no request goes to a
        // server that is not there.
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The folders are settings of the whole process. They are cleared before the directory is
        // deleted, so that later tests do not write into it.
        device::PhotoAlbum::setRoots("", "");
        device::setDownloadFolder("");
        fs::remove_all(root);
    }
    // Every file under the album, the download folder and Caches.
    std::vector<std::string> files() const {
        std::vector<std::string> found;
        for (const auto& folder : {root, fs::path(fnd::Paths::caches())}) {
            // With an error code, a folder that does not exist yields an empty walk instead of an
            // exception.
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
                if (entry.is_regular_file()) found.push_back(entry.path().string());
        }
        return found;
    }

    device::testing::FakeMediaProbe probe; // ".mp4" addresses hold video
    support::LoopbackServer server;
    fs::path root;
    std::string huge;
};

TEST_F(BrokenTransfersTest, NothingIsKeptAndLocalOrHugePicturesAreRefused) {
    struct Source {
        const char* name;
        std::string png, mp4, pdf; // "": not asked
    };
    const Source sources[] = {
        {"dropped", server.url("/dropped.png"), server.url("/dropped.mp4"), server.url("/dropped.pdf")},
        {"404", server.url("/missing.png"), server.url("/missing.mp4"), server.url("/missing.pdf")},
        {"HTML error", server.url("/error.png"), server.url("/error.mp4"), server.url("/error.pdf")},
        {"file://", "file:///etc/hostname", "file:///etc/hostname.mp4", "file:///etc/hostname"},
        {"30000 x 30000", server.url("/huge.png"), server.url("/huge.png"), ""},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        // Both the download and the code commands are switched on, so a missing file is not the
        // work of a closed gate.
        BridgeHarness harness(Value{{"isjsDownloadFile", "1"}, {"is_qcode", "1"}});
        fs::create_directories(root / "Downloads");
        device::PhotoAlbum::setRoots((root / "Pictures").string(), (root / "Videos").string());
        device::setDownloadFolder((root / "Downloads").string());
        // Taken anew for each source, after the folders are set up. Files already in Caches are in
        // both lists and do not disturb the comparison.
        const auto filesBefore = files();
        auto& scheduler = harness.scheduler();
        // The album: the picture and the video of the list.
        harness.call({{"methodName", "DownloadFile"},
                      {"imageUrlArray", Value::array({source.png, source.mp4}).dump()},
                      {"callbackMethod", "album"}});
        // A document into the download folder.
        if (!source.pdf.empty())
            harness.call({{"methodName", "IOSDownloadOtherFile"},
                          {"fileUrl", source.pdf},
                          {"fileName", "report.pdf"},
                          {"callbackMethod", "document"}});
        // A code read from the picture at the address: its text is "" and goes to the page.
        harness.call({{"methodName", "QRCodeImgUrl"},
                      {"url", source.png},
                      {"controlQRCodeResult", "0"},
                      {"callbackMethod", "code"}});
        // A picture that cannot be read still gets an answer, with empty text. The three commands
        // use different functions, so this one can be told from the album's and the document's.
        const auto codeAnswer = answer("", "code");
        // Shows that the page is not left waiting: the answer has to come within 20 seconds, even
        // when the transfer breaks.
        ASSERT_TRUE(scheduler.runUntil(
            [&] {
                const auto all = harness.engine().evaluatedScripts();
                return std::find(all.begin(), all.end(), codeAnswer) != all.end();
            },
            20s));
        // The transfers end on workers; the album's and the document's last steps land meanwhile.
        scheduler.runUntil([] { return false; }, 2s);
        EXPECT_EQ(files(), filesBefore);
        if (source.pdf.empty()) continue; // the huge picture itself arrives whole, and is refused after
        // Answers about a partial transfer are allowed, since 4100 of 100000 bytes is 0.041. Only
        // 1.000000, the sign of a complete one, must not appear.
        for (const auto& script : harness.engine().evaluatedScripts())
            EXPECT_EQ(script.find("1.000000"), std::string::npos) << "no transfer is whole: " << script;
    }
}

} // namespace
} // namespace portico
