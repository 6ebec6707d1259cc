// What a web page container does with a scanned text: answer it, load it, or show it, by the scan
// result mode; and the album and address scans' answers.
#include "services/ContainerScan.h"

#include "platform/device/testing/FakeCamera.h"
#include "platform/device/testing/FakeFilePicker.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/webview/testing/FakeEngine.h"
#include "services/BarCodeViewController.h"
#include "support/LoopbackServer.h"
#include "web/BarCodeScanner.h"
#include "web/PWKWebView.h"
#include "web/ScreenServices.h"

#include "helpers/BridgeHarness.h"
#include "helpers/CodePictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace portico {
namespace {

using fnd::Value;
using portico::testing::BridgeHarness;
using portico::testing::codePicture;
using namespace std::chrono_literals;

// The container inside a screen of a window, so that it can show alerts and the scanner.
class ContainerScanTest : public ::testing::Test {
protected:
    // Builds the harness first, because the container it owns is put into the screen's view. The
    // screen then becomes the root of a visible window, which alerts and the scanner need to be
    // presented from. Queued start-up work is run before returning, so a test begins from a quiet
    // state.
    void open(const Value& settings) {
        harness = std::make_unique<BridgeHarness>(settings);
        screen = std::make_shared<ui::ViewController>();
        screen->view()->addSubview(harness->container().shared_from_this());
        window = std::make_shared<ui::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        harness->scheduler().runPending();
    }
    // Runs in the reverse order of open(), the harness last. Resetting an empty pointer does
    // nothing, so a test may call this itself before gtest does.
    void TearDown() override {
        window.reset();
        screen.reset();
        harness.reset();
    }
    // The reference ends with the harness, so fetch it again after another open().
    PWKWebView& container() { return harness->container(); }
    std::vector<std::string> scripts() { return harness->engine().evaluatedScripts(); }
    // These scans are started here, not by a page's message, so their answers go to the top page.
    bool answered(const std::string& function, const std::string& text) {
        const auto all = scripts();
        return std::find(all.begin(), all.end(), BridgeHarness::answerToTopPage(function, text)) != all.end();
    }
    // Addresses in the order of loading, so the newest is at the back.
    std::vector<std::string> loaded() {
        std::vector<std::string> urls;
        for (const auto& r : harness->engine().loadedRequests)
            urls.push_back(r.URL);
        return urls;
    }

    std::unique_ptr<BridgeHarness> harness;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
};

TEST_F(ContainerScanTest, TheCameraResultIsAnsweredLoadedOrShownByTheMode) {
    struct Case {
        const char* name;
        std::string mode, text, callback;
        std::string answeredTo; // "" for no answer
        bool loads;
        std::string alertButton; // "" for no alert
        std::string modeAfter;
    };
    const Case cases[] = {
        {"mode 0 answers", "0", "plain", "gotIt", "gotIt", false, "", "0"},
        {"no callback name", "0", "plain", "", "qrcodeCallback", false, "", "0"},
        {"an address loads", "1", "https://shop.example.com/p?id=1", "gotIt", "", true, "", "1"},
        {"an empty mode becomes 1", "", "https://shop.example.com/p", "gotIt", "", true, "", "1"},
        {"a text is shown", "1", "扫到的文字", "gotIt", "", false, "好的", "1"},
        {"http that is no address is shown", "1", "httpfoo bar", "gotIt", "", false, "好的", "1"},
        {"a script address is shown", "1", "javascript:alert(1)", "gotIt", "", false, "好的", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The button text has a space and a line break around it, and the alert must show it
        // trimmed.
        open({{"qrcode_sure_ios", " 好的\n"}});
        // Written straight into the container's field, so the case decides the mode, including the
        // empty one.
        container().bridgeFields().controlQRCodeResult = c.mode;
        // Opening the container may itself load a page, so the case is judged by the growth of the
        // list and not by its size.
        const auto loadsBefore = loaded().size();
        ContainerScan::QRCodeScanFinishiResult(container(), c.text, c.callback);
        harness->scheduler().runPending();
        // With mode 0 the text goes to the named function; without a name it goes to
        // qrcodeCallback.
        if (!c.answeredTo.empty()) {
            EXPECT_TRUE(answered(c.answeredTo, c.text));
        }
        EXPECT_EQ(loaded().size() > loadsBefore, c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded().back(), c.text);
        }
        auto alert = ui::testing::lastAlert();
        // An answered or loaded text must not be shown as well.
        if (c.alertButton.empty()) {
            EXPECT_EQ(alert, nullptr);
        } else {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->message(), c.text);
            EXPECT_EQ(alert->actions().at(0)->title, c.alertButton);
        }
        // An empty mode is not just read as 1: the field itself is changed, so later scans find
        // "1" there.
        EXPECT_EQ(container().bridgeFields().controlQRCodeResult, c.modeAfter);
        // The next case gets a new harness, so scripts and loads from this one cannot satisfy its
        // checks.
        TearDown();
    }
}

TEST_F(ContainerScanTest, TheScanOpensOnlyWhenSwitchedOnAndItsResultReachesThePage) {
    // Declared before open() so that the scanner finds this camera when it is presented.
    device::testing::FakeCamera camera;
    open({});
    // The settings are empty here, so the scan is off: the user gets a message and no scanner
    // opens.
    ContainerScan::jsScanQRCodeWithCallback(container(), "gotIt");
    harness->scheduler().runPending();
    ASSERT_NE(ui::testing::lastAlert(), nullptr);
    EXPECT_EQ(ui::testing::lastAlert()->message(), "没有开启扫码功能");
    TearDown();

    open({{"is_qcode", "1"}, {"qrCallbackType", "0"}});
    // Connects the scan to ScreenServices; the request below then takes the route other screens
    // use instead of calling ContainerScan directly.
    ContainerScan::plugIntoScreens();
    ScreenServices::shared().scanQRCode(container(), "qrResult");
    harness->scheduler().runPending();
    // The cast gives null both when nothing is presented and when another kind of screen is.
    auto scanner = std::dynamic_pointer_cast<BarCodeViewController>(screen->presentedViewController());
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->callBackName, "qrResult");
    scanner->metadataOutput({"read"});
    // Closing the scanner takes time on the virtual clock, and the last check needs it finished.
    harness->scheduler().advance(1);
    EXPECT_TRUE(answered("qrResult", "read"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The side menu's scanner comes from the same maker, with no callback name.
    EXPECT_NE(std::dynamic_pointer_cast<BarCodeViewController>(BarCodeScanner::make({}, "")), nullptr);
}

TEST_F(ContainerScanTest, AlbumAndAddressScansAnswerTheirOwnRequests) {
    device::testing::FakeFilePicker picker;
    support::LoopbackServer server;
    const auto png = codePicture("https://shop.example.com/from-picture")->pngData();
    server.serve("/code.png", std::string(png.begin(), png.end()), "image/png");
    // One address fails by its status. The next succeeds as a request but delivers HTML under a
    // picture's name, so it fails when the picture is read.
    server.server().Get("/missing.png",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.serve("/page.png", "<html>error</html>", "text/html");
    ASSERT_TRUE(server.start());
    const auto dir = std::filesystem::temp_directory_path() / ("portico-album-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(codePicture("相册里的码")->writePNG((dir / "a.png").string()));

    open({});
    container().bridgeFields().controlQRCodeResult = "0";
    // Two album scans open at once: each answer goes to its own function.
    ContainerScan::jsQrcodeFormImg(container(), "first");
    picker.choose((dir / "a.png").string());
    ContainerScan::jsQrcodeFormImg(container(), "second");
    picker.cancel();
    // The queue is run here, after the second scan has been cancelled, so a mixed-up function name
    // would show in the two checks below.
    harness->scheduler().runPending();
    EXPECT_TRUE(answered("first", "相册里的码"));
    EXPECT_FALSE(answered("second", "")) << "a cancelled choice answers nothing";

    // An empty text is still an answer: a failed address scan calls the page with "", whereas a
    // cancelled album choice does not call it.
    struct Case {
        std::string url, text;
    };
    // The last case names a file that does hold a readable code, so its empty answer means that
    // file addresses are refused.
    const Case cases[] = {
        {server.url("/code.png"), "https://shop.example.com/from-picture"},
        {server.url("/missing.png"), ""},
        {server.url("/page.png"), ""},
        {"file://" + (dir / "a.png").string(), ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Scripts pile up in the harness, and three cases expect the same empty text. A name of
        // its own keeps an earlier answer from passing for a later one.
        const std::string function = "address" + std::to_string(n++);
        ContainerScan::qrcodeFromIMGUrl(container(), c.url, function);
        // The requests go through a real local server, so the wait is for the answer itself, for
        // up to 10 seconds.
        EXPECT_TRUE(harness->scheduler().runUntil([&] { return answered(function, c.text); }, 10s)) << c.url;
        // The progress display must be gone after a failure as well as after a success.
        EXPECT_EQ(ui::ProgressHUD::HUDForView(container().shared_from_this()), nullptr) << c.url;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace portico
