// The screen under the face detection, sign-in and liveness screens: the camera picture behind a cover
// with a round window, the face circle, the prompts the face SDK's statuses call for, the wave while a
// face is checked, the tick, full brightness while shown, and the camera alert when the camera cannot
// be opened. Subclasses hand each frame to the SDK in faceProcesss and react to its statuses.
//
// Frames arrive on the camera strand: while hasFinished is off, the newest one is shown (one display
// task at a time on the main queue, so a slow main queue never works through old frames) and handed
// to faceProcesss on the strand. hasFinished and the camera's runningStatus are atomic: written on the
// main queue, read on the strand.
//
// Threads: main queue, except captureOutputSampleBuffer and faceProcesss (camera strand);
// warningStatus, singleActionSuccess, startAnimation and stopAnimation may be called from any thread
// and act on the main queue.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/sdk/FaceResult.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "services/face/AIPWaterView.h"
#include "services/face/CircleView.h"
#include "services/face/RemindView.h"
#include "services/face/VideoCaptureDevice.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace portico {

// Prompt kinds of warningStatus.
enum class RemindType : unsigned { Plain = 0, Pose = 1, Occlusion = 2 };

// What the face sign-in screen reports on success: "image", "tip", "name", "goon".
struct SigninResult {
    ui::ImagePtr image;
    std::string tip;
    std::string name;
    int goon = 0;
};

class FaceBaseViewController : public ui::ViewController, public CaptureDataOutputProtocol {
public:
    // (the SDK's result, the full camera frame)
    using Completion = std::function<void(const sdk::FaceResult& result, const ui::ImagePtr& frame)>;
    using SigninCompletion = std::function<void(const SigninResult& result, const std::string& status)>;

    // The round window of the cover picture, in the picture's pixels.
    static inline const ui::Rect kCoverWindow{125, 334, 500, 500};
    // The cover's size when its picture is missing (a 375 × 667 screen at twice its scale).
    static inline const ui::Size kCoverDesignSize{750, 1334};

    FaceBaseViewController();
    ~FaceBaseViewController() override;
    std::string typeName() const override { return "FaceBaseViewController"; }

    std::atomic<bool> hasFinished{false};
    std::shared_ptr<VideoCaptureDevice> videoCapture;
    std::shared_ptr<ui::ImageView> displayImageView;
    ui::ImagePtr coverImage;
    ui::Rect detectRect;
    ui::Rect previewRect;
    ui::Rect circleRect; // C: the round window on the screen
    std::shared_ptr<CircleView> circleView;
    std::shared_ptr<ui::Label> remindLabel;
    std::shared_ptr<RemindView> remindView;
    std::shared_ptr<ui::Label> remindDetailLabel;
    std::shared_ptr<ui::ImageView> successImage;
    std::shared_ptr<AIPWaterView> waterView;
    double brightness = 1.0;
    Completion completion;
    SigninCompletion signinCompletion;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void captureOutputSampleBuffer(const ui::ImagePtr& image) override;
    void captureError(device::CameraError error) override;
    // The subclass's work on a frame (camera strand); nothing here.
    virtual void faceProcesss(const ui::ImagePtr& image);

    void warningStatus(RemindType kind, const std::string& warning);
    void singleActionSuccess(bool success);
    void startAnimation();
    void stopAnimation();
    void startCapture();
    void stopCapture();
    virtual void closeAction();
    // closeAction, then `done` once the screen has gone.
    void closeThen(ui::Completion done);
    // The controller that presents this screen (or the container holding it), if it is shown.
    std::shared_ptr<ui::ViewController> presenter();
    virtual void onAppWillResignAction();
    virtual void onAppBecomeActive();

    // The camera alert's message for an error.
    static std::string cameraErrorMessage(device::CameraError error);

protected:
    // The screen's controller, as the SDK's handlers capture it.
    template <class T> std::weak_ptr<T> weakSelf() { return std::static_pointer_cast<T>(shared_from_this()); }
    // Dismisses the screen and, once it is gone, shows the alert from the controller that had
    // presented it.
    void dismissWithAlert(const std::string& title, const std::string& message);

private:
    void buildLayout();
    void showLatestFrame();

    std::mutex m_frameLock;
    ui::ImagePtr m_latestFrame;
    bool m_displayPending = false;
    bool m_offeredFile = false; // a machine without a camera offers a picture or video once
    fnd::NotificationCenter::Observer m_resignObserver;
    fnd::NotificationCenter::Observer m_activeObserver;
};

// The face SDK's thresholds the face screens set.
void applyFaceSDKSettings();

} // namespace portico
