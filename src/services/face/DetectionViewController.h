// The face detection screen: runs the face SDK's quality detection on every frame until one good face
// is taken, flashes white, closes, and hands the SDK's result and the frame to `completion` once the
// screen has closed, exactly once, even when something else has already removed the screen. The
// SDK's time-out closes the screen with the alert "超时".
//
// Threads: as FaceBaseViewController; the status handler may run on any thread and acts on the main
// queue.
#pragma once

#include "services/face/FaceBaseViewController.h"

namespace portico {

class DetectionViewController : public FaceBaseViewController {
public:
    std::string typeName() const override { return "DetectionViewController"; }

    ui::ViewPtr animaView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onAppWillResignAction() override;
    void faceProcesss(const ui::ImagePtr& image) override;

    // Reacts to one status of the SDK with its result and the frame it judged.
    virtual void handleStatus(const sdk::FaceResult& result, unsigned status, const ui::ImagePtr& frame);

protected:
    // The reactions every status but 0 shares (prompt, tick, circle, the time-out alert); main queue.
    void reactToStatus(unsigned status);
    void analyse(const ui::ImagePtr& image);
};

} // namespace portico
