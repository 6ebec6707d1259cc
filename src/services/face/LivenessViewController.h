// The action-liveness screen: asks the user for the configured head and face actions and reports
// ("0", "检测成功") when the face SDK saw them all, or ("-1", "检测超时") at the SDK's time-out, each
// through `mysecondblock` once, after the screen has closed. The block is held by the delayed step
// itself, so a close that takes the screen away first does not lose the result.
//
// Threads: as FaceBaseViewController.
#pragma once

#include "services/face/FaceBaseViewController.h"

#include <vector>

namespace portico {

class LivenessViewController : public FaceBaseViewController {
public:
    using ResultBlock = std::function<void(const std::string& code, const std::string& message)>;

    std::string typeName() const override { return "LivenessViewController"; }

    std::vector<int> livenessArray;
    bool order = false;
    int numberOfLiveness = 0;
    ResultBlock mysecondblock;

    void livenesswithList(const std::vector<int>& list, bool order, int numberOfLiveness);

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void onAppWillResignAction() override;
    void onAppBecomeActive() override;
    void faceProcesss(const ui::ImagePtr& image) override;
    void warningStatus(RemindType kind, const std::string& warning, bool conditionMeet);

    void handleStatus(const sdk::FaceResult& result, unsigned status, const ui::ImagePtr& frame);

private:
    void finish(const char* code, const char* message, bool passed, const sdk::FaceResult& result,
                const ui::ImagePtr& frame);
    bool m_reported = false;
};

} // namespace portico
