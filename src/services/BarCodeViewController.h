// The full-screen scanner: reads one code (QR code, EAN-13, EAN-8 or Code 128) from the camera inside
// the square frame, or one QR code from a picture the user chooses, and hands the text with the
// opener's callback name to its delegate, at most once per opening.
//
// The screen ends on exactly one of five paths: a camera result (the delegate hears the text while
// the screen is still up, then it closes), an album result (the screen closes first, then the
// delegate hears the text), an album picture without a code (an alert; its button closes the
// screen), an album choice cancelled, and the back button. Each path closes the screen animated and
// stops the scan-line timer when the closing has finished. Without a camera the masks show over the
// grey background and the album path still works; a desktop has no torch.
//
// The camera's frames are decoded on the camera's strand (a worker) inside the rectangle of interest;
// everything else runs on the main queue.
#pragma once

#include "platform/device/BarcodeReader.h"
#include "platform/device/CameraSource.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "web/BarCodeScanner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace portico {

class BarCodeViewController : public ui::ViewController {
public:
    // The formats the camera reads, in the order a scanner asks for them.
    static constexpr device::BarcodeFormats kCameraFormats =
        device::BarcodeFormat::QRCode | device::BarcodeFormat::EAN13 | device::BarcodeFormat::EAN8 |
        device::BarcodeFormat::Code128;
    static constexpr double kLineInterval = 0.02;
    static constexpr const char* kNoCodeInPicture = "照片中未识别到二维码";

    // The geometry of the screen for a view of that size (points; sizes swapped so that the width is
    // the smaller), on a notched screen or not.
    struct Layout {
        float screenWidth = 0, screenHeight = 0;
        float interestWidth = 0, interestHeight = 0;
        float lineWidth = 0, lineHeight = 0;
        float leftBgViewWidth = 0, topBgViewHeight = 0;
        ui::Rect leftBg, rightBg, topBg, bottomBg, frame, line;
        ui::Rect header, back, title, album, hint, torch;
    };
    static Layout layoutFor(ui::Size view, bool notch);
    // The rectangle of interest in the camera's coordinates, whose first axis runs along the
    // screen's height (a camera's long side).
    static device::ScanRegion rectOfInterest(const Layout& layout);

    static std::shared_ptr<BarCodeViewController> create();
    ~BarCodeViewController() override;
    std::string typeName() const override { return "BarCodeViewController"; }

    // Receiver of the result, and the name handed back with it (empty from the side menu and the
    // native pages).
    std::weak_ptr<QRCodeDelegate> delegate;
    std::string callBackName;
    // A receiver the screen keeps while it lives, for openers that have no object of their own to be
    // the delegate.
    std::shared_ptr<QRCodeDelegate> keptDelegate;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    ui::OrientationMask supportedInterfaceOrientations() const override {
        return ui::kOrientationMaskPortrait;
    }
    ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return ui::InterfaceOrientation::Portrait;
    }

    // --- Actions ---
    void backAction();
    void photoAction();
    void flashlightAction(ui::Button& button);
    void turnTorchOn(bool on);
    // One tick of the scan line.
    void animation1();
    // A new camera session (every appearance).
    void setupCamera();
    // The codes the camera read in one delivery, in order (the first counts).
    void metadataOutput(const std::vector<std::string>& codes);
    // The album's answer: the chosen picture's path, or nothing when cancelled.
    void imagePicked(const std::optional<std::string>& path);
    // The album picture's code ("" for none).
    void albumResult(const std::string& text);
    // Frame switches: a square frame, or a frame a third of the width high.
    void qrcodeAction();
    void barCodeAction();

    // --- State, for the screen's tests ---
    const Layout& layout() const { return m_layout; }
    std::int32_t num() const { return m_num; }
    bool upOrdown() const { return m_upOrdown; }
    bool timerRunning() const { return m_timer != 0; }
    bool finished() const { return m_finished; }
    bool cameraRunning() const { return m_camera && m_camera->isRunning(); }
    std::shared_ptr<ui::ImageView> lineView() const { return line; }
    std::shared_ptr<ui::ImageView> previewView() const { return preview; }
    std::shared_ptr<ui::Button> albumButton() const { return m_album; }
    std::shared_ptr<ui::Button> backButton() const { return m_back; }
    std::shared_ptr<ui::Button> torchButton() const { return m_torch; }

private:
    BarCodeViewController() = default;
    void layOutFrame();
    void stopSession();
    // Closes the screen; the timer stops when the closing has finished, then `after` runs.
    void close(std::function<void()> after = {});
    void tellDelegate(const std::string& text);
    std::weak_ptr<BarCodeViewController> weakSelf();

    Layout m_layout;
    std::unique_ptr<device::CameraSource> m_camera;
    std::shared_ptr<ui::ImageView> preview;
    std::shared_ptr<ui::ImageView> line;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::View> leftBgView, rightBgView, topBgView, bottomBgView;
    std::shared_ptr<ui::Button> m_back, m_album, m_torch;
    std::shared_ptr<ui::Label> m_title, m_hint;
    std::shared_ptr<ui::View> m_header;
    fnd::Scheduler::TimerId m_timer = 0;
    std::int32_t m_num = 0;
    bool m_upOrdown = false;
    bool m_finished = false;
    bool m_torchOn = false;
};

} // namespace portico
