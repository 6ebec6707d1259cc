// The device and media commands called by a page in the real application on WebKitGTK: contacts from
// the contacts stand-in, the microphone as a GStreamer test tone, position and motion from their
// stand-ins, album downloads from the demo server. Every answer must arrive in the calling page's
// function exactly; closed gates show their alerts; the photo browser and the contact list are
// looked at in the window.
#include "integration/app/DemoAppTest.h"

#include "gtk/GstAudioInput.h"
#include "gtk/Screenshot.h"
#include "helpers/CodePictures.h"
#include "platform/device/AudioInput.h"
#include "platform/device/DownloadFolder.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/testing/FakeCamera.h"
#include "platform/device/testing/FakeContacts.h"
#include "platform/device/testing/FakeFilePicker.h"
#include "platform/device/testing/FakeLauncher.h"
#include "platform/device/testing/FakeLocation.h"
#include "platform/device/testing/FakeMotion.h"
#include "platform/foundation/Base64.h"
#include "platform/net/WifiInfo.h"
#include "platform/sdk/SpeechService.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/ContactPickerController.h"
#include "services/DZMPhotoBrowser.h"
#include "support/MainLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <unistd.h>

namespace portico {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using fnd::Value;

// An apostrophe, double quotes, a backslash, a line break and Chinese characters in one contact:
// each can break an answer that is written as JSON and then handed to a JavaScript function. The
// email list is empty, so the answers must also show an empty array.
const device::Contact kTrickyContact{"O'Brien \"x\"\\", "行\n二", {"+353 1"}, {}};

class DeviceCommandsTableTest : public testing::DemoAppTest {
protected:
    // The base class is set up first. The folders, the contact, the sound source and the switches
    // are then in place before a test calls startOnMainPage.
    void SetUp() override {
        DemoAppTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        // Removing the folder first clears what an earlier process with the same id may have left,
        // since the tests count the files in it.
        album = fs::temp_directory_path() / ("portico-device-album-" + std::to_string(::getpid()));
        fs::remove_all(album);
        device::PhotoAlbum::setRoots((album / "Pictures").string(), (album / "Videos").string());
        device::setDownloadFolder((album / "Downloads").string());
        contacts->contacts = {kTrickyContact};
        gtk::installGStreamerAudioInput({gtk::AudioSourceChoice::Kind::TestTone, ""});
        // "1" opens the gate of a group of commands. jsCallNativeNav stays at "0" so that the
        // first test meets a closed map gate; the last test turns it on for its own map commands.
        addSettings({{"isContacts", "1"},
                     {"isjsDownloadFile", "1"},
                     {"JSControlGetLocation", "1"},
                     {"loactionService_ios", "2"},
                     {"isStepCount", "1"},
                     {"jsCallNativeNav", "0"}});
    }
    // The sound source and the folders are set through static functions and outlive the fixture,
    // so they are put back here for the tests that follow. The files are deleted after the base
    // class's TearDown.
    void TearDown() override {
        device::AudioInput::setFactory({});
        device::PhotoAlbum::setRoots("", "");
        device::setDownloadFolder("");
        DemoAppTest::TearDown();
        fs::remove_all(album);
    }

    // Keeps a picture of the window when PORTICO_KEEP_DEVICE_PNG names a folder.
    void keepPicture(const std::string& name) {
        // Without the variable no picture is taken. With it, the answer of the screenshot is
        // waited for but not checked, so a picture that could not be written does not fail the
        // test.
        const char* folder = std::getenv("PORTICO_KEEP_DEVICE_PNG");
        if (!folder) return;
        support::awaitAnswer<fnd::Status>(
            [&](auto done) {
                gtk::saveWindowScreenshotAfterNextFrame(m_host->gtkWindow(), std::string(folder) + "/" + name,
                                                        done);
            },
            10s);
    }

    // The regular files under a folder of the album (names starting with "." are transfers).
    static std::vector<fs::path> filesIn(const fs::path& folder) {
        // A folder that does not exist yet sets the error code and gives an empty list instead of
        // throwing, so callers can poll this before the first download has created the folder.
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                found.push_back(entry.path());
        return found;
    }

    // The test and the program share this address book: a contact the page adds shows up in
    // contacts->contacts.
    device::testing::ScopedFakeContacts contacts;
    device::testing::FakeLocation gps;
    fs::path album;
};

// The steps build on each other in one running application: the list of contacts is read before
// one is added, and what a step opens is closed again before a later step looks at the top screen.
TEST_F(DeviceCommandsTableTest, APageReachesTheDeviceAndEachAnswerComesBackExactly) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    const std::string contactJson =
        R"([{"emails":[],"firstName":"O'Brien \"x\"\\","lastName":"行\n二","telNums":["+353 1"]}])";
    // One command as the page posts it, with the exact text its answer function must receive.
    struct Row {
        const char* name;
        Value body;
        std::optional<std::string> answer; // nothing: the command is silent
    };
    // The order counts. getAllContact comes before addContact, because its expected text holds one
    // contact only, and OpenImages comes last, because the photo browser it opens is examined
    // right after the loop.
    const Row rows[] = {
        {"all contacts", {{"methodName", "getAllContact"}}, contactJson},
        {"add a contact", {{"methodName", "addContact"}, {"contact", {{"firstName", "新"}}}}, "1"},
        {"stop without a recording", {{"methodName", "StopRecord"}}, "1"},
        {"no pedometer", {{"methodName", "GetStepCount"}}, "(null)"},
        {"the pictures open in the browser",
         {{"methodName", "OpenImages"}, {"imgs", {m_server.url("/ad.png")}}},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        post(*web, row.body);
        if (row.answer) {
            EXPECT_EQ(firstAnswer(*web), row.answer);
        } else {
            // Silence can only be shown by waiting: for two seconds no answer may arrive.
            EXPECT_EQ(firstAnswer(*web, 2s), std::nullopt);
        }
    }
    // kTrickyContact from SetUp and the one the page added.
    EXPECT_EQ(contacts->contacts.size(), 2u);

    // The browser is up over the page: "1/1", then the back button.
    auto browser = std::dynamic_pointer_cast<DZMPhotoPageController>(topScreen());
    // The cast gives null when another screen is on top, and the test ends here instead of reading
    // the label of a browser that did not open.
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->pageLabel->text(), "1/1");
    // The picture loads after the browser has opened. This wait lets it arrive before the window
    // is photographed; the checks do not depend on it.
    support::spinUntil(
        [&] { return browser->viewerAt(0) && browser->viewerAt(0)->photoView->imageView->image(); }, 10s);
    keepPicture("photo-browser.png");
    // The browser is closed so that the page is in front again for the next commands.
    browser->hidden();

    // A position: the stand-in moves once.
    post(*web, {{"methodName", "getLocation"}});
    support::spinUntil([&] { return gps.starts() > 0; }, 5s);
    gps.moveTo(31.2, 121.5);
    // Coordinates come as strings with six decimals: 31.2 becomes "31.200000" and 121.5 becomes
    // "121.500000".
    EXPECT_EQ(firstAnswer(*web), R"({"Latitude":"31.200000","Longitude":"121.500000"})");

    // A closed gate of its own: the maps alert, no answer.
    post(*web, {{"methodName", "checkMap"}, {"mapType", "BDMap"}});
    EXPECT_EQ(firstAnswer(*web, 2s), std::nullopt);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "没有开启地图功能");
    // The alert is answered so that it does not stand in the way of the contact list opened next.
    alert->tapAction("确定");

    // The contact list: the user picks the one contact; the answer is that contact on one line.
    post(*web, {{"methodName", "getContact"}});
    std::shared_ptr<ContactPickerController> picker;
    // The list is the top page of a navigation controller, which is itself the top screen. Both
    // casts give null while it is still opening, so they are repeated for up to five seconds.
    ASSERT_TRUE(support::spinUntil(
        [&] {
            auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(topScreen());
            if (navigation)
                picker = std::dynamic_pointer_cast<ContactPickerController>(navigation->topViewController());
            return picker != nullptr;
        },
        5s));
    keepPicture("contact-list.png");
    picker->choose(0);
    // Unlike getAllContact's compact text, this is indented JSON with its line breaks taken out
    // and the indentation left, hence the two spaces after "{" and the four before the number. The
    // break inside the last name remains, as the escape \n.
    EXPECT_EQ(
        firstAnswer(*web),
        R"({  "emails" : [],  "firstName" : "O'Brien \"x\"\\",  "lastName" : "行\n二",  "telNums" : [    "+353 1"  ]})");

    // Album downloads: a picture and a page; only the picture is kept.
    post(*web,
         {{"methodName", "DownloadFile"},
          {"imageUrlArray", Value::array({m_server.url("/ad.png"), m_server.url("/index.html")}).dump()}});
    auto files = [&] { return filesIn(album / "Pictures"); };
    // The download runs on after the command was posted, so the folder is polled until a first
    // file is there.
    EXPECT_TRUE(support::spinUntil([&] { return !files().empty(); }, 20s));
    // The condition is never true, so this runs the main loop for a full second. A page wrongly
    // kept as a second picture would have that time to appear before the files are counted.
    support::spinUntil([] { return false; }, 1s);
    EXPECT_EQ(files().size(), 1u);
}

// Recording from the test tone: the chunks decode back to 16-bit PCM, and the stop answers "1".
TEST_F(DeviceCommandsTableTest, RecordedSoundDecodesBackToPcm) {
    // The tone is endless input, so the first answer after StartRecord is already a chunk of sound
    // and can be decoded while the recording goes on.
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    post(*web, {{"methodName", "StartRecord"}});
    const auto chunk = firstAnswer(*web);
    ASSERT_TRUE(chunk);
    // A chunk is Base64 twice over: the outer layer decodes to Base64 text, and that text decodes
    // to the sound's bytes.
    const auto inner = fnd::base64Decode(*chunk);
    ASSERT_TRUE(inner);
    const auto pcm = fnd::base64Decode(*inner); // line breaks skipped
    ASSERT_TRUE(pcm);
    EXPECT_GT(pcm->size(), 0u);
    // A 16-bit sample takes two bytes, so an odd size would mean a chunk that was cut in the
    // middle of a sample.
    EXPECT_EQ(pcm->size() % 2, 0u);
    // Two bytes are joined with OR for each sample: the result is zero only when both are zero, so
    // one sample other than zero is enough to prove sound. The byte order does not matter for
    // this.
    bool sound = false;
    for (std::size_t i = 0; i + 1 < pcm->size(); i += 2)
        sound =
            sound || (static_cast<unsigned char>((*pcm)[i]) | static_cast<unsigned char>((*pcm)[i + 1])) != 0;
    EXPECT_TRUE(sound) << "the tone is not silence";
    post(*web, {{"methodName", "StopRecord"}});
    // Chunks still on their way may arrive before the stop's own answer, so "1" is looked for
    // anywhere among the answers and not just in the first place.
    EXPECT_TRUE(support::spinUntil(
        [&] {
            const Value all = evaluate(*web, "window.answers");
            return all.is_array() && std::find(all.begin(), all.end(), Value("1")) != all.end();
        },
        10s));
}

// A camera frame of 1280 × 720 with the code in its middle, where the scanner's frame is.
ui::ImagePtr cameraFrameWith(const std::string& text) {
    // The code is 240 wide and high and is drawn at (520, 240), so its centre is at 520 + 120 =
    // 640 and 240 + 120 = 360, the middle of a 1280 × 720 frame.
    const auto code = testing::codePicture(text, ZXing::BarcodeFormat::QRCode, 240, 240);
    return ui::Image::paintedWith({1280, 720}, 1, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        code->draw(cr, ui::Rect(520, 240, 240, 240));
    });
}

// The advertisement placeholder's close button (its last view), pressed.
bool closeAdvertisement(const std::shared_ptr<ui::ViewController>& placeholder) {
    // A null screen, one without views, or one whose last view is not a button gives false and
    // nothing is pressed. The press is sent to the button directly, so no pointer or X display is
    // needed.
    if (!placeholder || placeholder->view()->subviews().empty()) return false;
    auto button = std::dynamic_pointer_cast<ui::Button>(placeholder->view()->subviews().back());
    if (!button) return false;
    button->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    return true;
}

// The rest of the device families' commands, called by the page: each answer arrives exactly in the
// calling page, a silent command shows its effect; then, with each switch off, its commands show
// the gate's alert and answer nothing.
TEST_F(DeviceCommandsTableTest, EveryOtherCommandAnswersOrActsAndClosedGatesAlert) {
    device::testing::FakeCamera camera;
    device::testing::FakeMotion motion;
    motion.setSensors(true, false); // a desktop has no gyroscope
    device::testing::FakeFilePicker picker;
    // The source that was in use is kept, because it is put back at the end of the test.
    auto previousWifi = net::WifiInfo::setSource([] { return std::string("演示网络"); });
    struct Spoken {
        std::mutex lock;
        std::vector<std::string> texts;
    };
    // The sink holds its own share of this record, so the record stays valid for as long as the
    // sink is installed. The lock allows the sink to be called from another thread while the test
    // reads the texts.
    auto spoken = std::make_shared<Spoken>();
    sdk::QCloudTTSEngine::setSink([spoken](const std::string& text, const std::vector<short>&, int) {
        std::lock_guard hold(spoken->lock);
        spoken->texts.push_back(text);
    });
    device::testing::ScopedFakeLauncher launcher; // the desktop's handlers of the map schemes
    launcher->limitHandlersTo({"baidumap", "geo"});
    const std::string codeText = "扫码演示 https://shop.example.com/?a=1&b=2";
    // The same code is offered in two more ways: as a picture on the server for QRCodeImgUrl and
    // as a file for the picture chooser. Both must give the text that the camera frame gives.
    const auto codePng = testing::codePicture(codeText)->pngData();
    m_server.serve("/code.png", std::string(codePng.begin(), codePng.end()), "image/png");
    const fs::path codeFile = album / "code.png";
    // SetUp only removed the album folder, so it has to be made before the file can be written.
    // The file lies beside "Pictures" and not in it, which keeps it out of the count of downloaded
    // pictures.
    fs::create_directories(album);
    ASSERT_TRUE(testing::codePicture(codeText)->writePNG(codeFile.string()));
    const auto frame = cameraFrameWith(codeText);
    // jsCallNativeNav replaces the "0" from SetUp, so the map commands answer here.
    addSettings(
        {{"jsCallNativeNav", "1"}, {"is_ssid", "1"}, {"isBaiduAITextios", "1"}, {"ad_test_fill", "1"}});

    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    auto root = [] { return ui::Application::sharedApplication().keyWindow()->rootViewController(); };
    // Gives a copy made under the lock, so the caller can look at it while further texts are
    // added.
    auto spokenTexts = [spoken] {
        std::lock_guard hold(spoken->lock);
        return spoken->texts;
    };
    // A row without an answer needs an effect, because the loop calls it, and calling an empty
    // std::function throws. act may stay empty.
    struct Row {
        const char* name;
        Value body;
        std::optional<std::string> answer; // nothing: silent
        std::function<void()> act;         // what the user or the device does meanwhile
        std::function<bool()> effect;      // what a silent command did
        bool progress = false;             // answers its progress: the last is "1.000000"
    };
    const std::string page = m_server.url("/");
    // Rows depend on earlier ones: the accelerometer is started before it is stopped, a document
    // is downloaded before its preview is asked for, and an advertisement is loaded before it is
    // shown. The album download expects exactly one picture, so no earlier row may save one.
    const Row rows[] = {
        {"the camera scanner",
         {{"methodName", "qrcoder"}, {"controlQRCodeResult", "0"}},
         codeText,
         [&] {
             support::spinUntil([&] { return camera.running() > 0; }, 10s);
             support::spinUntil(
                 [&] {
                     return !camera.show(*frame) || evaluate(*web, "window.answers.length").get<int>() > 0;
                 },
                 10s);
         },
         {}},
        {"a chosen picture",
         {{"methodName", "QRCodeAlbum"}, {"controlQRCodeResult", "0"}},
         codeText,
         [&] {
             // The file can be chosen only once the command has opened the picker.
             support::spinUntil([&] { return picker.isOpen(); }, 10s);
             picker.choose(codeFile.string());
         },
         {}},
        {"a picture at an address",
         {{"methodName", "QRCodeImgUrl"}, {"controlQRCodeResult", "0"}, {"url", page + "code.png"}},
         codeText,
         {},
         {}},
        {"the accelerometer",
         {{"methodName", "StartAccelerate"}},
         R"({"x":"0.500000","y":"0.000000","z":"-1.000000"})",
         [&] {
             // The reading is sent only after the sensor was started; its values then arrive as
             // strings with six decimals, so -1 becomes "-1.000000".
             support::spinUntil([&] { return motion.accelerometerRunning(); }, 5s);
             motion.accelerate({0.5, 0, -1});
         },
         {}},
        {"the accelerometer stops",
         {{"methodName", "StopAccelerate"}},
         {},
         {},
         [&] { return !motion.accelerometerRunning(); }},
        {"no gyroscope", {{"methodName", "StartGyro"}}, {}, {}, [&] { return !motion.gyroRunning(); }},
        {"the gyroscope stops", {{"methodName", "StopGyro"}}, {}, {}, [&] { return !motion.gyroRunning(); }},
        {"location stops", {{"methodName", "stopLocation"}}, {}, {}, [&] { return gps.running() == 0; }},
        {"a map application",
         {{"methodName", "checkMap"}, {"mapType", "BDMap"}},
         R"({  "code" : "1",  "mapType" : "BDMap"})",
         {},
         {}},
        {"the map application opens",
         {{"methodName", "openMap"}, {"mapType", "BDMap"}},
         R"({  "code" : "1",  "mapType" : "BDMap"})",
         {},
         {}},
        {"directions on the desktop's map",
         {{"methodName", "navMap"},
          {"mapType", "AppleMap"},
          {"startlat", "39.9"},
          {"startlon", "116.4"},
          {"endlat", "31.2"},
          {"endlon", "121.5"},
          {"startName", "北京"},
          {"endName", "上海&dlat=0"}},
         R"({  "code" : "1",  "mapType" : "AppleMap"})",
         {},
         [&] {
             return !launcher->opened().empty() &&
                    launcher->opened().back() ==
                        "geo:31.2000000,121.5000000?q=31.2000000,121.5000000(%E4%B8%8A%E6%B5%B7%26dlat%3D0)";
         }},
        {"the Wi-Fi name", {{"methodName", "getWifiSSID"}}, "演示网络", {}, {}},
        {"speech",
         {{"methodName", "SpeechSynthesis"}, {"text", "你好，欢迎。"}, {"voicer", "1"}},
         {},
         {},
         [&] { return !spokenTexts().empty() && spokenTexts().back() == "你好，欢迎。"; }},
        {"the microphone is allowed on a desktop",
         {{"methodName", "SetJsPermission"}, {"permission", "RECORD_AUDIO"}},
         {},
         {},
         [] { return ui::testing::lastAlert() == nullptr; }},
        {"text recognition does nothing",
         {{"methodName", "jsAIRecognition"}},
         {},
         {},
         [] { return ui::testing::lastAlert() == nullptr; }},
        {"a second album download",
         {{"methodName", "DownloadFileByPath"}, {"imageUrlArray", Value::array({page + "ad.png"}).dump()}},
         {},
         {},
         [&] { return filesIn(album / "Pictures").size() == 1; },
         true},
        {"a document",
         {{"methodName", "IOSDownloadOtherFile"}, {"fileUrl", page + "style.css"}, {"fileName", "样式.txt"}},
         {},
         {},
         [&] { return fs::exists(album / "Downloads" / "样式.txt"); },
         true},
        {"the document again: its preview",
         {{"methodName", "IOSDownloadShowOtherFile"},
          {"fileUrl", page + "style.css"},
          {"fileName", "样式.txt"}},
         {},
         {},
         [&] { return root()->presentedViewController() != nullptr; }},
        {"a stand-in interstitial shows by itself",
         {{"methodName", "openInterstitial"}, {"adId", "9"}, {"width", 300}, {"height", "450"}},
         {},
         {},
         [&] { return root()->presentedViewController() != nullptr; }},
        {"a full-screen video",
         {{"methodName", "loadFullScreenVideoAd"}, {"adId", 7}},
         {},
         {},
         [] { return true; }},
        {"shown",
         {{"methodName", "showFullVoideoAd"}},
         {},
         {},
         [&] { return root()->presentedViewController() != nullptr; }},
        {"the other interstitial",
         {{"methodName", "TXLoadInsertScreenAD"}, {"posID", "p2"}},
         {},
         {},
         [] { return true; }},
        {"shown",
         {{"methodName", "TXShowInsertScreenAD"}},
         {},
         {},
         [&] { return root()->presentedViewController() != nullptr; }},
        {"a rewarded video",
         {{"methodName", "loadRewardVideoAd"}, {"adId", 123}, {"num", "5"}},
         {},
         {},
         [] { return true; }},
        {"closed at once: not rewarded",
         {{"methodName", "showRewardVideoAd"}},
         "0",
         [&] {
             // The command answers when the advertisement is closed, so it has to be on the screen
             // before its button can be pressed.
             support::spinUntil([&] { return root()->presentedViewController() != nullptr; }, 5s);
             closeAdvertisement(root()->presentedViewController());
         },
         {}},
        {"the other rewarded video",
         {{"methodName", "TXLoadRewardVideoAD"}, {"posID", "p1"}},
         {},
         {},
         [] { return true; }},
        {"closed: answered 1",
         {{"methodName", "TXShowRewardVideoAD"}},
         "1",
         [&] {
             support::spinUntil([&] { return root()->presentedViewController() != nullptr; }, 5s);
             closeAdvertisement(root()->presentedViewController());
         },
         {}},
        {"the video page",
         {{"methodName", "playVideo"}, {"videoUrl", page + "clip.webm"}, {"title", "演示视频"}},
         {},
         {},
         [&] {
             // Nothing is presented at first, so the pointer is tested before the type name is
             // read.
             auto shown = root()->presentedViewController();
             return shown && shown->typeName() == "PlayerVC";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts on the page itself.
        if (root()->presentedViewController()) root()->dismissViewController(ui::Animated::No);
        // The wait matters for the rows whose effect is that some screen is presented: a screen
        // left over from the row before would satisfy them at once.
        support::spinUntil([&] { return root()->presentedViewController() == nullptr; }, 5s);
        post(*web, row.body);
        // This has to come before the wait for the answer: the scanner, the picker and the
        // advertisements answer only after the user or the device has done something.
        if (row.act) row.act();
        if (row.answer) {
            EXPECT_EQ(firstAnswer(*web), row.answer);
        } else if (row.progress) {
            // The file is waited for first, then the progress. Several progress values may have
            // come by then, so the last answer is compared and not the first.
            EXPECT_TRUE(support::spinUntil(row.effect, 20s));
            EXPECT_TRUE(support::spinUntil(
                [&] {
                    return evaluate(*web, "window.answers[window.answers.length - 1]") == Value("1.000000");
                },
                10s));
        } else {
            // Some effects hold from the beginning, such as no alert being shown; for those rows
            // the count of answers is the real check. It must be zero even after rows that did
            // answer, so it relies on post starting with an empty list.
            EXPECT_TRUE(support::spinUntil(row.effect, 10s));
            // A round trip to the page, then nothing has come for the silent command.
            EXPECT_EQ(evaluate(*web, "window.answers.length").get<int>(), 0);
        }
    }
    if (root()->presentedViewController()) root()->dismissViewController(ui::Animated::No);

    // Each switch off: its commands show the gate's alert and answer nothing.
    struct Gate {
        // The setting that closes the gate, a command behind it, and the alert's exact message.
        const char* key;
        const char* command;
        const char* message;
    };
    const Gate gates[] = {
        {"JSControlGetLocation", "getLocation", "没有开启定位功能"},
        {"JSControlGetLocation", "stopLocation", "没有开启定位功能"},
        {"isContacts", "getContact", "没有开启通讯录功能"},
        {"isContacts", "getAllContact", "没有开启通讯录功能"},
        {"isContacts", "addContact", "没有开启通讯录功能"},
        {"interceptVideo", "playVideo", "没有开启视频播放功能"},
        {"isStepCount", "GetStepCount", "没有开启计步器功能"},
        {"is_qcode", "qrcoder", "没有开启扫码功能"},
        {"is_qcode", "QRCodeAlbum", "没有开启扫码功能"},
        {"is_qcode", "QRCodeImgUrl", "没有开启扫码功能"},
        {"isjsDownloadFile", "DownloadFile", "没有开启下载功能"},
        {"isjsDownloadFile", "DownloadFileByPath", "没有开启下载功能"},
        {"isjsDownloadFile", "IOSDownloadOtherFile", "没有开启下载功能"},
        {"isjsDownloadFile", "IOSDownloadShowOtherFile", "没有开启下载功能"},
        {"isTTSvoice", "SpeechSynthesis", "没有开启语音识别功能"},
        {"isBaiduAITextios", "jsAIRecognition", "没有开启AI文字识别功能"},
        {"jsCallNativeNav", "navMap", "没有开启地图功能"},
        {"jsCallNativeNav", "openMap", "没有开启地图功能"},
    };
    // lastAlert can still give the alert of the row before, so a new one is known by being a
    // different object. Holding the old one here also keeps its address from being used again for
    // the new one.
    std::shared_ptr<ui::AlertController> previousAlert;
    for (const auto& gate : gates) {
        SCOPED_TRACE(gate.command);
        // The switch is turned off while the application runs, so the gate has to read the setting
        // when the command is called.
        addSettings({{gate.key, "0"}});
        // One body serves the whole table: it carries an address and an empty picture list for the
        // commands that read them.
        post(*web, {{"methodName", gate.command}, {"url", page + "code.png"}, {"imageUrlArray", "[]"}});
        std::shared_ptr<ui::AlertController> alert;
        EXPECT_TRUE(support::spinUntil(
            [&] {
                alert = ui::testing::lastAlert();
                return alert != nullptr && alert != previousAlert;
            },
            5s));
        // The check above does not end the test, so a missing alert is skipped here and the
        // remaining gates are still tried.
        if (alert && alert != previousAlert) {
            EXPECT_EQ(alert->message(), gate.message);
            alert->tapAction("确定");
            previousAlert = alert;
        }
        support::spinUntil([&] { return root()->presentedViewController() == nullptr; }, 5s);
        EXPECT_EQ(evaluate(*web, "window.answers.length").get<int>(), 0);
        // The gate is opened again, so the next row's alert comes from its own switch.
        addSettings({{gate.key, "1"}});
    }
    // Both were set through static functions, so they would otherwise stay in force for later
    // tests in this process.
    net::WifiInfo::setSource(previousWifi);
    sdk::QCloudTTSEngine::setSink(nullptr);
}

} // namespace
} // namespace portico
