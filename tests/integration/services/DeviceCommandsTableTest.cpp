// The device and media commands called by a page in the real application on WebKitGTK: contacts from
// the contacts stand-in, the microphone as a GStreamer test tone, position and motion from their
// stand-ins, album downloads from the demo server. Every answer must arrive in the calling page's
// function exactly; closed gates show their alerts; the photo browser and the contact list are
// looked at in the window.
#include "integration/app/DemoAppTest.h"

#include "gtk/GstAudioInput.h"
#include "gtk/Screenshot.h"
#include "platform/device/AudioInput.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/testing/FakeContacts.h"
#include "platform/device/testing/FakeLocation.h"
#include "platform/foundation/Base64.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "services/ContactPickerController.h"
#include "services/DZMPhotoBrowser.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace portico {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using fnd::Value;

const device::Contact kTrickyContact{"O'Brien \"x\"\\", "行\n二", {"+353 1"}, {}};

class DeviceCommandsTableTest : public testing::DemoAppTest {
protected:
    void SetUp() override {
        DemoAppTest::SetUp();
        album = fs::temp_directory_path() / ("portico-device-album-" + std::to_string(::getpid()));
        fs::remove_all(album);
        device::PhotoAlbum::setRoots((album / "Pictures").string(), (album / "Videos").string());
        contacts->contacts = {kTrickyContact};
        gtk::installGStreamerAudioInput({gtk::AudioSourceChoice::Kind::TestTone, ""});
        addSettings({{"isContacts", "1"},
                     {"isjsDownloadFile", "1"},
                     {"JSControlGetLocation", "1"},
                     {"loactionService_ios", "2"},
                     {"isStepCount", "1"},
                     {"jsCallNativeNav", "0"}});
    }
    void TearDown() override {
        device::AudioInput::setFactory({});
        device::PhotoAlbum::setRoots("", "");
        DemoAppTest::TearDown();
        fs::remove_all(album);
    }

    std::shared_ptr<webview::WebView> startOnMainPage() {
        if (!start()) return nullptr;
        auto screen = homeScreen();
        if (!screen) return nullptr;
        auto web = screen->myWebView()->myWebView();
        const std::string mainUrl = m_server.url("/index.html");
        if (!support::spinUntil([&] { return web->URL() == mainUrl && !web->isLoading(); }, 30s))
            return nullptr;
        return web;
    }
    static Value evaluate(webview::WebView& web, const std::string& script) {
        auto result = support::awaitAnswer<fnd::Result<Value>>(
            [&](auto done) { web.evaluateJavaScript(script, done); }, 10s);
        if (!result || !result->ok()) return Value();
        return **result;
    }
    // The page posts the command; its function keeps every answer.
    void post(webview::WebView& web, Value body) {
        body["callbackMethod"] = "gotIt";
        evaluate(web, "window.answers = [];"
                      "window.gotIt = function (a) { window.answers.push(String(a)); };"
                      "QZMJSBridge(" +
                          body.dump() + "); 1");
    }
    // The first answer within the wait.
    std::optional<std::string> firstAnswer(webview::WebView& web, std::chrono::seconds wait = 20s) {
        if (!support::spinUntil([&] { return evaluate(web, "window.answers.length").get<int>() > 0; }, wait))
            return std::nullopt;
        return evaluate(web, "window.answers[0]").get<std::string>();
    }
    // The screen on top of everything the key window shows.
    static std::shared_ptr<ui::ViewController> topScreen() {
        auto window = ui::Application::sharedApplication().keyWindow();
        auto screen = window ? window->rootViewController() : nullptr;
        while (screen && screen->presentedViewController())
            screen = screen->presentedViewController();
        return screen;
    }
    // Keeps a picture of the window when PORTICO_KEEP_DEVICE_PNG names a folder.
    void keepPicture(const std::string& name) {
        const char* folder = std::getenv("PORTICO_KEEP_DEVICE_PNG");
        if (!folder) return;
        support::awaitAnswer<fnd::Status>(
            [&](auto done) {
                gtk::saveWindowScreenshotAfterNextFrame(m_host->gtkWindow(), std::string(folder) + "/" + name,
                                                        done);
            },
            10s);
    }

    device::testing::ScopedFakeContacts contacts;
    device::testing::FakeLocation gps;
    fs::path album;
};

TEST_F(DeviceCommandsTableTest, APageReachesTheDeviceAndEachAnswerComesBackExactly) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    const std::string contactJson =
        R"([{"emails":[],"firstName":"O'Brien \"x\"\\","lastName":"行\n二","telNums":["+353 1"]}])";
    struct Row {
        const char* name;
        Value body;
        std::optional<std::string> answer; // nothing: the command is silent
    };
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
            EXPECT_EQ(firstAnswer(*web, 2s), std::nullopt);
        }
    }
    EXPECT_EQ(contacts->contacts.size(), 2u);

    // The browser is up over the page: "1/1", then the back button.
    auto browser = std::dynamic_pointer_cast<DZMPhotoPageController>(topScreen());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->pageLabel->text(), "1/1");
    support::spinUntil(
        [&] { return browser->viewerAt(0) && browser->viewerAt(0)->photoView->imageView->image(); }, 10s);
    keepPicture("photo-browser.png");
    browser->hidden();

    // A position: the stand-in moves once.
    post(*web, {{"methodName", "getLocation"}});
    support::spinUntil([&] { return gps.starts() > 0; }, 5s);
    gps.moveTo(31.2, 121.5);
    EXPECT_EQ(firstAnswer(*web), R"({"Latitude":"31.200000","Longitude":"121.500000"})");

    // A closed gate of its own: the maps alert, no answer.
    post(*web, {{"methodName", "checkMap"}, {"mapType", "BDMap"}});
    EXPECT_EQ(firstAnswer(*web, 2s), std::nullopt);
    auto alert = ui::testing::lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "没有开启地图功能");
    alert->tapAction("确定");

    // The contact list: the user picks the one contact; the answer is that contact on one line.
    post(*web, {{"methodName", "getContact"}});
    std::shared_ptr<ContactPickerController> picker;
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
    EXPECT_EQ(
        firstAnswer(*web),
        R"({  "emails" : [],  "firstName" : "O'Brien \"x\"\\",  "lastName" : "行\n二",  "telNums" : [    "+353 1"  ]})");

    // Album downloads: a picture and a page; only the picture is kept.
    post(*web,
         {{"methodName", "DownloadFile"},
          {"imageUrlArray", Value::array({m_server.url("/ad.png"), m_server.url("/index.html")}).dump()}});
    const auto pictures = album / "Pictures";
    auto files = [&] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(pictures, ec))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                found.push_back(entry.path());
        return found;
    };
    EXPECT_TRUE(support::spinUntil([&] { return !files().empty(); }, 20s));
    support::spinUntil([] { return false; }, 1s);
    EXPECT_EQ(files().size(), 1u);
}

// Recording from the test tone: the chunks decode back to 16-bit PCM, and the stop answers "1".
TEST_F(DeviceCommandsTableTest, RecordedSoundDecodesBackToPcm) {
    auto web = startOnMainPage();
    ASSERT_TRUE(web);
    post(*web, {{"methodName", "StartRecord"}});
    const auto chunk = firstAnswer(*web);
    ASSERT_TRUE(chunk);
    const auto inner = fnd::base64Decode(*chunk);
    ASSERT_TRUE(inner);
    const auto pcm = fnd::base64Decode(*inner); // line breaks skipped
    ASSERT_TRUE(pcm);
    EXPECT_GT(pcm->size(), 0u);
    EXPECT_EQ(pcm->size() % 2, 0u);
    bool sound = false;
    for (std::size_t i = 0; i + 1 < pcm->size(); i += 2)
        sound =
            sound || (static_cast<unsigned char>((*pcm)[i]) | static_cast<unsigned char>((*pcm)[i + 1])) != 0;
    EXPECT_TRUE(sound) << "the tone is not silence";
    post(*web, {{"methodName", "StopRecord"}});
    EXPECT_TRUE(support::spinUntil(
        [&] {
            const Value all = evaluate(*web, "window.answers");
            return all.is_array() && std::find(all.begin(), all.end(), Value("1")) != all.end();
        },
        10s));
}

} // namespace
} // namespace portico
