// The face SDK's action liveness: each frame is judged for light, size and place (not for pose: the
// actions turn the head), then followed through the actions (LivenessTracker). When every action is
// done the status is 0 with the sharpest face seen ("bestImage", "cropImage", "landMarks") and one
// picture per action; no action done within the condition time-out gives 36.
//
// Tests script it as the detection manager (ScriptedFaceStep).
//
// Threads: livenesswithList, startInitial, reset and the script on the main queue;
// livenessStratrgyWithImage on the camera strand, its handler called there.
#pragma once

#include "platform/sdk/IDLFaceDetectionManager.h"
#include "platform/sdk/LivenessTracker.h"

namespace portico::sdk {

class IDLFaceLivenessManager {
public:
    static IDLFaceLivenessManager& sharedInstance();

    void livenesswithList(const std::vector<int>& list, bool order, int numberOfLiveness);
    void startInitial();
    void reset();
    void livenessStratrgyWithImage(const ui::ImagePtr& image, const ui::Rect& previewRect,
                                   const ui::Rect& detectRect, const FaceStatusHandler& completionHandler);

    void script(std::vector<ScriptedFaceStep> steps);
    // What the last livenesswithList gave (tests).
    struct Configuration {
        std::vector<int> list;
        bool order = false;
        int count = 0;
        bool operator==(const Configuration&) const = default;
    };
    Configuration configuration();
    void resetForTesting();

private:
    std::mutex m_lock;
    Configuration m_configuration;
    std::optional<LivenessTracker> m_tracker;
    std::optional<FacePixels> m_bestFrame;
    FaceObservation m_bestFace;
    std::map<std::string, std::string> m_actionImages;
    std::optional<std::deque<ScriptedFaceStep>> m_script;
};

} // namespace portico::sdk
