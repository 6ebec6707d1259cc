// The scanner screen: its geometry, the scan line, and how each of its five ways out hands over the
// text (or none) to its delegate.
#include "services/BarCodeViewController.h"

#include "platform/device/testing/FakeCamera.h"
#include "platform/device/testing/FakeFilePicker.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UiTesting.h"
#include "settings/GetPlist.h"

#include "helpers/CodePictures.h"
#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace portico {
namespace {

using portico::testing::canvasWith;
using portico::testing::codePicture;

// Tests the scanner's geometry as plain numbers, then the live screen with a fake camera, a fake
// file picker and a virtual clock. The fixture presents a scanner from a root screen and gives it
// a delegate that records the text, the callback name and whether the scanner was still on screen.
// A test triggers a way out, calls settle() so that queued work and animations finish, and then
// reads the record.
TEST(BarCodeLayoutTest, ASquareFrameInTheMiddleOfAPortraitScreen) {
    // Both orientations must give the same portrait layout: the shorter side is taken as the
    // width.
    for (ui::Size size : {ui::Size{375, 667}, ui::Size{667, 375}}) {
        const auto l = BarCodeViewController::layoutFor(size, false);
        EXPECT_EQ(l.screenWidth, 375);
        // Centred: (375 - 250) / 2 = 62.5 across and (667 - 250) / 2 = 208.5 down.
        EXPECT_EQ(l.frame, ui::Rect(62.5, 208.5, 250, 250));
        EXPECT_EQ(l.leftBg, ui::Rect(0, 0, 62.5, 667));
        EXPECT_EQ(l.bottomBg, ui::Rect(62.5, 458.5, 250, 208.5));
        // The line is 240 wide, 5 points in from either side of the frame, and keeps a 493 to 23
        // picture ratio, about 11.2 high.
        EXPECT_NEAR(l.lineHeight, 240.0 * 23 / 493, 1e-4);
        EXPECT_EQ(l.header, ui::Rect(0, 0, 375, 64));
        EXPECT_EQ(l.hint, ui::Rect(112.5, 468.5, 150, 50));
        // The top, 562.75, is the middle of the strip below the frame: 458.5 + 208.5 / 2.
        EXPECT_EQ(l.torch, ui::Rect(165, 592.75 - 30, 45, 60));
        const auto r = BarCodeViewController::rectOfInterest(l);
        // The rectangle is in fractions of a landscape camera picture, so the axes swap: x is
        // 208.5 / 667, taken from the frame's top, and y is 62.5 / 375, taken from its left edge.
        EXPECT_NEAR(r.x, 0.31259, 5e-6);
        EXPECT_NEAR(r.y, 0.16667, 5e-6);
        EXPECT_NEAR(r.width, 0.37481, 5e-6);
        EXPECT_NEAR(r.height, 0.66667, 5e-6);
    }
    const auto notched = BarCodeViewController::layoutFor({375, 812}, true);
    // The notch makes the header 88 high instead of 64 and moves the buttons' top to 44.
    EXPECT_EQ(notched.header, ui::Rect(0, 0, 375, 88));
    EXPECT_EQ(notched.back, ui::Rect(0, 44, 50, 44));
    EXPECT_EQ(notched.album, ui::Rect(325, 44, 50, 44));
}

// A scanner presented from a window's root screen, its delegate recording what it hears.
class ScannerTest : public portico::testing::PorticoTest {
public:
    // The last field is taken during the callback, since by the time a test looks the screen has
    // closed.
    struct Heard {
        std::string text, callback;
        bool scannerOnScreen;
    };
    class Recorder : public QRCodeDelegate {
    public:
        // Must be set before a result arrives: calling an empty std::function throws.
        std::function<bool()> onScreen;
        std::vector<Heard> heard;
        void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName) override {
            heard.push_back({result, callbackName, onScreen()});
        }
    };

    void SetUp() override {
        PorticoTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("portico-scanner-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        portico::testing::installSettings({{"qrcode_text_title", "扫一扫"}, {"qrcode_text_album", "相册"}});
        root = std::make_shared<ui::ViewController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        recorder = std::make_shared<Recorder>();
        scanner = BarCodeViewController::create();
        scanner->delegate = recorder;
        scanner->callBackName = "gotCode";
        // Reads the scanner member when called, so it follows whichever scanner the current SetUp
        // made.
        recorder->onScreen = [this] { return scanner->presentingViewController() != nullptr; };
        root->presentViewController(scanner, ui::Animated::Yes);
        settle();
    }
    // Lets go of the scanner and the window before the base fixture is torn down. The root and the
    // recorder stay until the next SetUp replaces them.
    void TearDown() override {
        scanner.reset();
        window.reset();
        std::filesystem::remove_all(dir);
        PorticoTest::TearDown();
    }
    // Runs what is already queued, then moves the clock on by 1 so that delayed steps, such as the
    // closing animation, finish too.
    void settle() {
        scheduler->runPending();
        scheduler->advance(1);
    }
    std::string pictureFile(const std::string& name, const ui::ImagePtr& image) {
        const auto path = (dir / name).string();
        // ASSERT_TRUE would not compile here, because it returns without a value from a function
        // that returns a string.
        EXPECT_TRUE(image->writePNG(path));
        return path;
    }
    bool closed() const { return root->presentedViewController() == nullptr; }

    // The clock, camera and picker live as long as the fixture, so tests that call TearDown and
    // SetUp by hand keep the same three. Being declared first, they are also destroyed after the
    // screens that use them.
    fnd::testing::ScopedVirtualScheduler scheduler;
    device::testing::FakeCamera camera;
    device::testing::FakeFilePicker picker;
    std::filesystem::path dir;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<BarCodeViewController> scanner;
};

TEST_F(ScannerTest, TheLineSweepsTwoPointsATickDownTheFrameAndBack) {
    // 250-point frame, line 11.2 high: it turns at 240 points (120 ticks) and comes back.
    auto tick = [this] { scheduler->advance(BarCodeViewController::kLineInterval); };
    // SetUp has already let some ticks pass, so the line is somewhere in its sweep. Wait until it
    // moves down (upOrdown() is false), then until the count is 0, which gives a known start.
    while (scanner->upOrdown())
        tick();
    while (scanner->num() != 0)
        tick();
    for (int i = 1; i < 120; ++i) {
        tick();
        ASSERT_EQ(scanner->num(), i);
        ASSERT_FALSE(scanner->upOrdown()) << i;
    }
    // 119 ticks of 2 points make 238. The line's lower edge is then at about 249.2, still within
    // the 250-point frame.
    EXPECT_EQ(scanner->lineView()->frame(), ui::Rect(5, 238, 240, 240.0f * 23 / 493));
    tick();
    EXPECT_TRUE(scanner->upOrdown());
    EXPECT_EQ(scanner->lineView()->frame().y(), 240);
    // The same number of ticks leads back to 0, and the direction changes on the tick that arrives
    // there.
    for (int i = 0; i < 120; ++i)
        tick();
    EXPECT_EQ(scanner->num(), 0);
    EXPECT_FALSE(scanner->upOrdown());
}

TEST_F(ScannerTest, EachWayOutClosesTheScreenAndStopsItsTimer) {
    // An empty heard list means that the delegate must not be called; heardWhileOnScreen then has
    // no effect.
    struct Case {
        const char* name;
        std::function<void(ScannerTest&)> act;
        std::vector<std::string> heard;
        bool heardWhileOnScreen;
        bool alert;
    };
    const Case cases[] = {
        {"camera result",
         [](ScannerTest& t) {
             // Two codes in one delivery: the first is reported and the second dropped.
             t.scanner->metadataOutput({"first", "second"});
         },
         {"first"},
         true,
         false},
        {"empty camera delivery", [](ScannerTest& t) { t.scanner->metadataOutput({}); }, {}, false, false},
        {"album result",
         [](ScannerTest& t) {
             // The picker has to be opened first; choose() then answers that request. Unlike a
             // camera result, this one is reported after the scanner has left the screen.
             t.scanner->photoAction();
             t.picker.choose(t.pictureFile("one.png", codePicture("https://shop.example.com/x")));
         },
         {"https://shop.example.com/x"},
         false,
         false},
        {"album without code",
         [](ScannerTest& t) {
             t.scanner->photoAction();
             t.picker.choose(t.pictureFile("none.png", ui::Image::filled({80, 80}, ui::Color::whiteColor())));
         },
         {},
         false,
         true},
        {"album cancelled",
         [](ScannerTest& t) {
             t.scanner->photoAction();
             t.picker.cancel();
         },
         {},
         false,
         false},
        {"back", [](ScannerTest& t) { t.scanner->backAction(); }, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the scanner that the fixture or the previous case set up, so each case starts with
        // a fresh screen and an empty record.
        TearDown();
        SetUp();
        // Shows that the camera did run, so that finding it stopped later means something.
        EXPECT_TRUE(scanner->cameraRunning());
        c.act(*this);
        settle();
        if (c.alert) {
            auto alert = ui::testing::lastAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), BarCodeViewController::kNoCodeInPicture);
            EXPECT_FALSE(closed()) << "the alert waits for its button";
            // The screen closes through the alert's button, so without this tap the checks below
            // would find it still open.
            alert->tapAction(0);
            settle();
        }
        EXPECT_TRUE(closed());
        EXPECT_FALSE(scanner->timerRunning());
        EXPECT_FALSE(scanner->cameraRunning());
        ASSERT_EQ(recorder->heard.size(), c.heard.size());
        for (std::size_t i = 0; i < c.heard.size(); ++i) {
            EXPECT_EQ(recorder->heard[i].text, c.heard[i]);
            EXPECT_EQ(recorder->heard[i].callback, "gotCode");
            EXPECT_EQ(recorder->heard[i].scannerOnScreen, c.heardWhileOnScreen);
        }
        // Nothing after the first way out reaches the delegate.
        scanner->metadataOutput({"late"});
        // Gives a late delivery that was merely queued the chance to arrive before the count is
        // compared.
        settle();
        EXPECT_EQ(recorder->heard.size(), c.heard.size());
    }
}

TEST_F(ScannerTest, TheAlbumReadsTheFirstQRCodeOfAPicture) {
    struct Case {
        const char* name;
        ui::ImagePtr picture;
        std::vector<std::string> texts; // any of them; none: the alert
    };
    const Case cases[] = {
        {"one", codePicture("one"), {"one"}},
        {"two",
         canvasWith(640, 240, {{codePicture("left"), 10}, {codePicture("right"), 420}}),
         {"left", "right"}},
        {"none", ui::Image::filled({80, 80}, ui::Color::whiteColor()), {}},
        {"Chinese", codePicture("中文二维码"), {"中文二维码"}},
        {"EAN-13", codePicture("9780201379624", ZXing::BarcodeFormat::EAN13, 300, 120), {}},
        {"Code 128", codePicture("PORTICO-128", ZXing::BarcodeFormat::Code128, 400, 120), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        scanner->photoAction();
        ASSERT_TRUE(picker.isOpen());
        EXPECT_EQ(picker.requests().back().mimeTypes, std::vector<std::string>{"image/*"});
        picker.choose(pictureFile("album.png", c.picture));
        settle();
        // The pictures with other barcodes end here too: the album takes QR codes only, while the
        // camera also reads EAN-13.
        if (c.texts.empty()) {
            ASSERT_NE(ui::testing::lastAlert(), nullptr);
            EXPECT_TRUE(recorder->heard.empty());
        } else {
            ASSERT_EQ(recorder->heard.size(), 1u);
            // With two codes in the picture either text will do, but the count above allows just
            // one.
            EXPECT_NE(std::find(c.texts.begin(), c.texts.end(), recorder->heard[0].text), c.texts.end())
                << recorder->heard[0].text;
        }
    }
}

TEST_F(ScannerTest, TheCameraReadsOnlyInsideTheFrame) {
    // A landscape camera frame: the rectangle of interest is its middle.
    camera.show(*canvasWith(640, 480, {{codePicture("outside", ZXing::BarcodeFormat::QRCode, 150, 150), 5}}));
    // By the fractions of the 375 by 667 layout, the rectangle covers about 200 to 440 of the 640
    // pixels across; this code lies at 5 to 155.
    settle();
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_FALSE(closed());
    EXPECT_NE(scanner->previewView()->image(), nullptr) << "the frame shows behind the masks";
    // Placed at 220 and 200 wide, this code ends at 420, inside the rectangle.
    camera.show(
        *canvasWith(640, 480, {{codePicture("9780201379624", ZXing::BarcodeFormat::EAN13, 200, 100), 220}}));
    settle();
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].text, "9780201379624");
    EXPECT_TRUE(recorder->heard[0].scannerOnScreen);
    EXPECT_TRUE(closed());
    EXPECT_EQ(camera.running(), 0);
}

TEST_F(ScannerTest, WithoutACameraTheMasksStayAndTheTorchDoesNothing) {
    // SetUp has already presented a scanner with a working camera. It goes first, because the
    // error must be in place before the next scanner opens the camera.
    TearDown();
    PorticoTest::SetUp();
    camera.setOpenError(device::CameraError::NoCamera);
    SetUp();
    EXPECT_FALSE(scanner->cameraRunning());
    EXPECT_FALSE(closed());
    // The button's picture shows the torch state, so an unchanged picture means the tap did
    // nothing.
    const auto before = scanner->torchButton()->imageForState(ui::kControlStateNormal);
    scanner->flashlightAction(*scanner->torchButton());
    EXPECT_EQ(scanner->torchButton()->imageForState(ui::kControlStateNormal), before);
    scanner->photoAction();
    picker.choose(pictureFile("one.png", codePicture("album still works")));
    settle();
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0].text, "album still works");
}

} // namespace
} // namespace portico
