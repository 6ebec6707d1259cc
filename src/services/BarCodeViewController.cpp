/*
 * Shows a camera picture behind a masked window with a moving line, decodes what lies inside the
 * window and passes one text to the delegate. viewDidLoad computes the layout and builds the
 * views; each appearance then starts a new camera session, whose worker posts pictures and texts
 * to the main queue. Camera, album and back button meet at m_finished: the first to set it wins,
 * later answers return early, and close() dismisses the screen and ends the line timer. Callbacks
 * that reach the screen hold it weakly, except the one in close(), which keeps it alive until the
 * dismissal is done.
 */
#include "services/BarCodeViewController.h"

#include "core/helpers/ImageHelpers.h"
#include "platform/device/FilePicker.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "services/QRCodeReading.h"
#include "settings/SettingsReaders.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace portico {
namespace {

// The bundle's picture, or a plain one drawn here when the bundle has none: the scanner stays usable
// with a customer's bundle that left its pictures out.
ui::ImagePtr pictureOr(const char* name, ui::Size size, const std::function<void(cairo_t*)>& paint) {
    if (auto image = imageNamed(name)) return image;
    return ui::Image::paintedWith(size, ui::Screen::mainScreen().scale(), paint);
}

ui::ImagePtr framePicture() {
    constexpr double side = 100, arm = 18, width = 4;
    return pictureOr("qRcode_image_pickBg.png", {side, side}, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.2, 0.8, 0.3);
        cairo_set_line_width(cr, width);
        // Half the line width inside the edge, so the 4 wide stroke covers 0 to 4 and 96 to 100
        // and is not cut off.
        const double a = width / 2, b = side - width / 2;
        // Each entry is a corner and its inward directions: {b, a, -1, 1} draws (80,2) to (98,2)
        // to (98,20). Every move_to starts a separate piece, so one stroke at the end paints all
        // four.
        for (auto [x, y, dx, dy] : {std::tuple{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}}) {
            cairo_move_to(cr, x + dx * arm, y);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x, y + dy * arm);
        }
        cairo_stroke(cr);
    });
}

ui::ImagePtr linePicture() {
    return pictureOr("qRcode_image_line.png", {493, 23}, [](cairo_t* cr) {
        // Transparent at both ends and full in the middle, so the bar fades out sideways. It is 5
        // high with 9 free above and below in the 23 high picture.
        cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, 493, 0);
        cairo_pattern_add_color_stop_rgba(glow, 0, 0.2, 0.8, 0.3, 0);
        cairo_pattern_add_color_stop_rgba(glow, 0.5, 0.2, 0.8, 0.3, 1);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.2, 0.8, 0.3, 0);
        cairo_set_source(cr, glow);
        cairo_rectangle(cr, 0, 9, 493, 5);
        cairo_fill(cr);
        // The context holds its own reference to the pattern; this gives back only the one from
        // the creation.
        cairo_pattern_destroy(glow);
    });
}

ui::ImagePtr backPicture() {
    return pictureOr("backBtn.png", {24, 24}, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, 15, 4);
        cairo_line_to(cr, 7, 12);
        cairo_line_to(cr, 15, 20);
        cairo_stroke(cr);
    });
}

} // namespace

// For a 360 x 720 view without a notch the window is 240 x 240 at (60, 240), the hint starts at y
// 490 and ends at 540, and the torch is centred at y 630, halfway from there to the bottom edge.
BarCodeViewController::Layout BarCodeViewController::layoutFor(ui::Size view, bool notch) {
    Layout l;
    l.screenWidth = static_cast<float>(view.width);
    l.screenHeight = static_cast<float>(view.height);
    // A view measured in landscape gives the same portrait layout: 720 x 360 becomes 360 x 720.
    if (l.screenWidth > l.screenHeight) std::swap(l.screenWidth, l.screenHeight);
    const float W = l.screenWidth, H = l.screenHeight;
    l.interestWidth = l.interestHeight = 2 * W / 3;
    l.lineWidth = l.interestWidth - 10;
    // Keeps the 493 x 23 proportions of the line picture: 230 wide gives about 10.7 high.
    l.lineHeight = l.lineWidth * 23 / 493;
    l.leftBgViewWidth = (W - l.interestWidth) / 2;
    l.topBgViewHeight = (H - l.interestHeight) / 2;
    // The side masks run the full height and the other two fill only the middle column, so the
    // translucent masks meet without overlapping and no strip turns out darker.
    l.leftBg = {0, 0, l.leftBgViewWidth, H};
    l.rightBg = {l.leftBgViewWidth + l.interestWidth, 0, l.leftBgViewWidth, H};
    l.topBg = {l.leftBgViewWidth, 0, l.interestWidth, l.topBgViewHeight};
    l.bottomBg = {l.leftBgViewWidth, l.interestHeight + l.topBgViewHeight, l.interestWidth,
                  l.topBgViewHeight};
    l.frame = {(W - l.interestWidth) / 2, (H - l.interestHeight) / 2, l.interestWidth, l.interestHeight};
    l.line = {(l.interestWidth - l.lineWidth) / 2, 0, l.lineWidth, l.lineHeight};
    const double barTop = notch ? 44 : 20;
    l.header = {0, 0, W, barTop + 44};
    l.back = {0, barTop, 50, 44};
    l.title = {50, barTop, W - 100, 44};
    l.album = {W - 50, barTop, 50, 44};
    l.hint = {(W - l.interestWidth) / 2 + 50, l.frame.maxY() + 10, l.interestWidth - 100, 50};
    const double torchW = 45, torchH = 60;
    const double torchCentre = (l.hint.maxY() + H) / 2;
    l.torch = {(W - torchW) / 2, torchCentre - torchH / 2, torchW, torchH};
    return l;
}

// Returns fractions of the screen, not points, with the height's axis first. The square window on
// 360 x 720 gives about {0.33, 0.17, 0.33, 0.67}: offset along the height, offset across the
// width, then the two extents.
device::ScanRegion BarCodeViewController::rectOfInterest(const Layout& l) {
    const float W = l.screenWidth, H = l.screenHeight;
    return {((H - l.interestHeight) / H) / 2, ((W - l.interestWidth) / 2) / W, l.interestHeight / H,
            l.interestWidth / W};
}

// The constructor is private, which std::make_shared cannot reach, hence the plain new.
std::shared_ptr<BarCodeViewController> BarCodeViewController::create() {
    return std::shared_ptr<BarCodeViewController>(new BarCodeViewController());
}

// Covers a screen released without close(): the scheduler would otherwise go on firing a timer
// whose weak pointer is dead.
BarCodeViewController::~BarCodeViewController() {
    if (m_timer) fnd::Scheduler::main().cancel(m_timer);
    if (m_camera) m_camera->stop();
}

// Works only while a shared_ptr owns the screen, so not from the constructor or destructor.
std::weak_ptr<BarCodeViewController> BarCodeViewController::weakSelf() {
    return std::static_pointer_cast<BarCodeViewController>(shared_from_this());
}

void BarCodeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    m_layout = layoutFor(root->bounds().size, ui::Screen::mainScreen().hasNotch());
    const Layout& l = m_layout;
    root->setBackgroundColor(ui::Color::gray());

    // The live picture lies behind everything.
    preview = std::make_shared<ui::ImageView>(ui::Rect{0, 0, l.screenWidth, l.screenHeight});
    preview->setContentMode(ui::ContentMode::ScaleAspectFill);
    preview->setClipsToBounds(true);
    root->addSubview(preview);

    // The masks get no frame here; layOutFrame() places them, and it needs all four and imageView
    // to exist first.
    auto mask = [&root] {
        auto v = std::make_shared<ui::View>();
        v->setBackgroundColor(ui::Color::black().withAlpha(0.25));
        root->addSubview(v);
        return v;
    };
    leftBgView = mask();
    rightBgView = mask();
    topBgView = mask();
    bottomBgView = mask();
    imageView = std::make_shared<ui::ImageView>(framePicture());
    root->addSubview(imageView);
    line = std::make_shared<ui::ImageView>(linePicture());
    // The line is a child of the frame picture, so its coordinates count from the window's corner
    // and it moves along with the window.
    imageView->addSubview(line);
    line->setFrame(l.line);
    layOutFrame();
    m_num = 0;
    m_upOrdown = false;
    auto weak = weakSelf();
    // Fifty ticks a second. A strong pointer here would let the timer keep its own screen alive,
    // and the destructor would not run to cancel it.
    m_timer = fnd::Scheduler::main().every(kLineInterval, [weak] {
        if (auto self = weak.lock()) self->animation1();
    });

    m_header = std::make_shared<ui::View>(l.header);
    m_header->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    root->addSubview(m_header);
    m_back = ui::Button::create(ui::ButtonType::Custom, l.back);
    m_back->setImage(backPicture());
    m_back->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->backAction();
        },
        ui::kControlEventTouchUpInside);
    m_header->addSubview(m_back);
    m_title = std::make_shared<ui::Label>();
    m_title->setFrame(l.title);
    m_title->setTextColor(ui::Color::whiteColor());
    m_title->setFont(ui::Font::systemFont(18, ui::FontWeight::Medium));
    m_title->setTextAlignment(ui::TextAlignment::Center);
    m_title->setText(settingText("qrcode_text_title"));
    m_header->addSubview(m_title);
    m_album = ui::Button::create(ui::ButtonType::Custom, l.album);
    m_album->setTitle(settingText("qrcode_text_album"));
    m_album->setTitleColor(ui::Color::whiteColor());
    m_album->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->photoAction();
        },
        ui::kControlEventTouchUpInside);
    m_header->addSubview(m_album);

    m_hint = std::make_shared<ui::Label>();
    m_hint->setFrame(l.hint);
    m_hint->setNumberOfLines(2);
    m_hint->setTextColor(ui::Color::whiteColor());
    m_hint->setFont(ui::Font::systemFont(15));
    m_hint->setTextAlignment(ui::TextAlignment::Center);
    m_hint->setText(settingText("qrcode_text_hint"));
    root->addSubview(m_hint);

    m_torch = ui::Button::create(ui::ButtonType::Custom, l.torch);
    m_torch->setImage(imageNamed("switchOn.png"));
    m_torch->addTarget(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->flashlightAction(static_cast<ui::Button&>(sender));
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(m_torch);
}

// Computes the rectangles from the sizes instead of taking the stored ones, because the frame
// switches change only interestHeight and topBgViewHeight.
void BarCodeViewController::layOutFrame() {
    const Layout& l = m_layout;
    const float W = l.screenWidth, H = l.screenHeight;
    leftBgView->setFrame({0, 0, l.leftBgViewWidth, H});
    rightBgView->setFrame({l.leftBgViewWidth + l.interestWidth, 0, l.leftBgViewWidth, H});
    topBgView->setFrame({l.leftBgViewWidth, 0, l.interestWidth, l.topBgViewHeight});
    bottomBgView->setFrame(
        {l.leftBgViewWidth, l.interestHeight + l.topBgViewHeight, l.interestWidth, l.topBgViewHeight});
    imageView->setFrame(
        {(W - l.interestWidth) / 2, (H - l.interestHeight) / 2, l.interestWidth, l.interestHeight});
}

void BarCodeViewController::qrcodeAction() {
    m_layout.interestHeight = 2 * m_layout.screenWidth / 3;
    m_layout.topBgViewHeight = (m_layout.screenHeight - m_layout.interestHeight) / 2;
    if (!isViewLoaded()) return;
    layOutFrame();
    view()->setNeedsLayout();
}

// On a 360 x 720 screen the window becomes 120 high with 300 above and below, so it stays centred.
// Without a loaded view there is nothing to place yet, and viewDidLoad computes the whole layout
// anew.
void BarCodeViewController::barCodeAction() {
    m_layout.interestHeight = m_layout.screenWidth / 3;
    m_layout.topBgViewHeight = (m_layout.screenHeight - m_layout.interestHeight) / 2;
    if (!isViewLoaded()) return;
    layOutFrame();
    view()->setNeedsLayout();
}

// Runs after viewDidLoad, which setupCamera() relies on for the layout.
void BarCodeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setupCamera();
}

// When another controller presented over this one is the cause of the disappearance, the session
// is left alone.
void BarCodeViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // The session ends with the screen (the back path stops nothing itself).
    if (!presentedViewController()) stopSession();
}

void BarCodeViewController::setupCamera() {
    // An appearance after the result, for example when the alert goes away, must not start the
    // camera again.
    if (m_finished) return;
    if (m_camera) m_camera->stop();
    m_camera = device::CameraSource::create();
    // Copied into the frame callback, so the worker does not read m_layout while the main queue
    // may change it. A frame switch therefore reaches the decoder with the next session.
    const device::ScanRegion region = rectOfInterest(m_layout);
    auto weak = weakSelf();
    m_camera->start(
        [weak, region](const device::CameraFramePtr& frame) {
            // The strand: show the frame, then look for a code inside the rectangle of interest.
            auto picture = frame->image();
            // Views belong to the main queue. The checks run there, since the screen may have
            // ended or gone by the time the picture arrives.
            fnd::Scheduler::main().async([weak, picture] {
                auto self = weak.lock();
                if (self && !self->m_finished && self->preview) self->preview->setImage(picture);
            });
            if (auto text = device::BarcodeReader::decode(*frame, kCameraFormats, region)) {
                // Several frames can yield a text before the camera stops; metadataOutput() takes
                // the first and drops the others.
                fnd::Scheduler::main().async([weak, text = *text] {
                    if (auto self = weak.lock()) self->metadataOutput({text});
                });
            }
        },
        [](device::CameraError error) {
            // No live picture; the masks stay and the album path still works.
            log::info("scanner", error == device::CameraError::NoCamera ? "no camera"
                                 : error == device::CameraError::Denied ? "the camera may not be used"
                                                                        : "the camera stopped");
        });
}

void BarCodeViewController::stopSession() {
    if (m_camera) m_camera->stop();
}

void BarCodeViewController::animation1() {
    const Layout& l = m_layout;
    if (!m_upOrdown) {
        ++m_num;
        if (l.interestHeight - l.lineHeight <= 2.0f * m_num) m_upOrdown = true;
    } else {
        --m_num;
        if (m_num == 0) m_upOrdown = false;
    }
    if (line) line->setFrame({(l.interestWidth - l.lineWidth) / 2, 2.0 * m_num, l.lineWidth, l.lineHeight});
}

void BarCodeViewController::flashlightAction(ui::Button& button) {
    if (!m_camera || !m_camera->hasTorch()) return;
    turnTorchOn(!m_torchOn);
    // Chosen after the switch, so the picture follows the new value of m_torchOn.
    button.setImage(imageNamed(m_torchOn ? "switchOff.png" : "switchOn.png"));
}

void BarCodeViewController::turnTorchOn(bool on) {
    // A desktop camera has no torch: nothing to switch.
    if (!m_camera || !m_camera->hasTorch()) return;
    m_torchOn = on;
}

// The delegate is held weakly: if the receiver is gone, the text is dropped silently.
void BarCodeViewController::tellDelegate(const std::string& text) {
    if (auto receiver = delegate.lock()) receiver->QRCodeScanFinishiResult(text, callBackName);
}

void BarCodeViewController::close(std::function<void()> after) {
    // A strong pointer on purpose: the timer must be cancelled and `after` must run even if the
    // presenter lets go of the screen during the dismissal.
    auto self = std::static_pointer_cast<BarCodeViewController>(shared_from_this());
    dismissViewController(ui::Animated::Yes, [self, after = std::move(after)] {
        // Zeroing the id keeps the destructor from cancelling the same timer twice and makes
        // timerRunning() false.
        if (self->m_timer) fnd::Scheduler::main().cancel(std::exchange(self->m_timer, 0));
        if (after) after();
    });
}

void BarCodeViewController::metadataOutput(const std::vector<std::string>& codes) {
    if (m_finished) return;
    // Set before the delegate is called, so whatever it triggers finds the scan already answered.
    // An empty delivery also closes the screen, without telling anyone.
    m_finished = true;
    if (!codes.empty()) tellDelegate(codes.front());
    stopSession();
    close();
}

void BarCodeViewController::backAction() {
    if (m_finished) return;
    // From here on a code already queued by the camera is ignored and the preview takes no more
    // pictures.
    m_finished = true;
    close();
}

// Does not set m_finished: the camera keeps reading while the picker is open, and its result may
// come first.
void BarCodeViewController::photoAction() {
    if (m_finished) return;
    auto weak = weakSelf();
    device::FilePicker::pick({settingText("qrcode_text_album"), {"image/*"}},
                             [weak](std::optional<std::string> path) {
                                 if (auto self = weak.lock()) self->imagePicked(path);
                             });
}

void BarCodeViewController::imagePicked(const std::optional<std::string>& path) {
    // The camera may have answered while the user was choosing.
    if (m_finished) return;
    if (!path) {
        m_finished = true;
        stopSession();
        return close();
    }
    auto weak = weakSelf();
    // m_finished stays false while the picture is read, so camera and picture still compete and
    // the first answer counts.
    QRCodeWithImageFile(*path, [weak](const std::string& text) {
        if (auto self = weak.lock()) self->albumResult(text);
    });
}

void BarCodeViewController::albumResult(const std::string& text) {
    if (m_finished) return;
    // Set even when the picture held no code, so the camera cannot answer behind the alert.
    m_finished = true;
    stopSession();
    if (!text.empty()) {
        log::info("scanner", "read a code from a picture");
        auto weak = weakSelf();
        // The delegate is told only after the dismissal, so a receiver that shows something over
        // the page does so with the scanner gone. The weak pointer still locks then, because
        // close() holds the screen while this runs.
        return close([weak, text] {
            if (auto self = weak.lock()) self->tellDelegate(text);
        });
    }
    log::info("scanner", "没有二维码");
    auto alert = ui::AlertController::create(kNoCodeInPicture, "");
    auto weak = weakSelf();
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        // Calls close() directly; backAction() would return at once, as m_finished is already
        // true.
        if (auto self = weak.lock()) self->close();
    }));
    presentViewController(alert, ui::Animated::Yes);
}

} // namespace portico
