// The face SDK's quality detection: every frame is judged (FaceQuality); three good frames in a row
// take the face: status 0 with the sharpest of them ("bestImage", "cropImage") and its landmarks.
// While good frames gather the status is 29; when no face has been taken within the condition
// time-out since the start (or since the last time-out), the status is 28.
//
// Tests script the manager: each frame then replays the next scripted (status, result), and nothing
// once the script is used up.
//
// Threads: startInitial, reset and the script on the main queue; detectStratrgyWithImage on the camera
// strand, its handler called there.
#pragma once

#include "platform/sdk/FaceQuality.h"
#include "platform/sdk/FaceResult.h"

#include <deque>
#include <mutex>
#include <optional>

namespace portico::sdk {

struct ScriptedFaceStep {
    unsigned status = 0;
    FaceResult result;
};

class IDLFaceDetectionManager {
public:
    static constexpr int kGoodFramesNeeded = 3;

    static IDLFaceDetectionManager& sharedInstance();

    // Starts a detection: the clock of the condition time-out starts, the models load on a worker.
    void startInitial();
    // Forgets the frames gathered so far and stops the clock until the next frame.
    void reset();
    void detectStratrgyWithImage(const ui::ImagePtr& image, const ui::Rect& previewRect,
                                 const ui::Rect& detectRect, const FaceStatusHandler& completionHandler);

    void script(std::vector<ScriptedFaceStep> steps);

private:
    friend void resetFaceManagers();
    struct Gathered {
        FacePixels frame;
        FaceObservation face;
    };

    std::mutex m_lock;
    std::optional<double> m_startedAt;
    int m_goodFrames = 0;
    std::optional<Gathered> m_best;
    std::optional<std::deque<ScriptedFaceStep>> m_script;
};

// Back to a fresh SDK: settings, both managers, their scripts (tests).
void resetFaceManagers();

// Runs the shared analyser's model load on a worker, once.
void preloadFaceModels();

} // namespace portico::sdk
