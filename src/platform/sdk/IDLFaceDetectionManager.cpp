/*
 * Analyses and judges each camera frame, then updates a small state under m_lock: the count of
 * good frames, the sharpest of them and the start of the time-out clock. A bad frame clears the
 * count and the sharpest, so only an unbroken run takes a face. A script, once set, replaces all
 * of this. The handler is called with the lock released, so it may call back into the manager.
 */
#include "platform/sdk/IDLFaceDetectionManager.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/IDLFaceLivenessManager.h"

#include <atomic>

namespace portico::sdk {

void preloadFaceModels() {
    static std::atomic<bool> asked{false};
    // exchange() sets the flag and returns its old value in one step, so of several callers just
    // the first queues the load.
    if (asked.exchange(true)) return;
    fnd::Scheduler::main().global([] { FaceAnalyzer::shared().load(); });
}

IDLFaceDetectionManager& IDLFaceDetectionManager::sharedInstance() {
    static IDLFaceDetectionManager manager;
    return manager;
}

void IDLFaceDetectionManager::startInitial() {
    preloadFaceModels();
    std::lock_guard lock(m_lock);
    m_startedAt = fnd::Scheduler::main().now();
    m_goodFrames = 0;
    m_best.reset();
}

void IDLFaceDetectionManager::reset() {
    std::lock_guard lock(m_lock);
    m_startedAt.reset();
    m_goodFrames = 0;
    m_best.reset();
}

void IDLFaceDetectionManager::script(std::vector<ScriptedFaceStep> steps) {
    std::lock_guard lock(m_lock);
    m_script.emplace(steps.begin(), steps.end());
}

void IDLFaceDetectionManager::detectStratrgyWithImage(const ui::ImagePtr& image, const ui::Rect& previewRect,
                                                      const ui::Rect& detectRect,
                                                      const FaceStatusHandler& completionHandler) {
    using namespace face_status;
    {
        std::unique_lock lock(m_lock);
        if (m_script) {
            // A used-up script keeps the manager silent; live analysis resumes only after
            // resetFaceManagers drops it.
            if (m_script->empty()) return;
            const ScriptedFaceStep step = std::move(m_script->front());
            m_script->pop_front();
            lock.unlock();
            if (completionHandler) completionHandler(step.result, step.status);
            return;
        }
    }
    if (!image) return;
    const FaceSettings settings = FaceSDKManager::sharedInstance().settings();
    FacePixels frame = FacePixels::fromImage(*image);
    const auto face = FaceAnalyzer::shared().analyse(frame);
    const ui::Size size{double(frame.width), double(frame.height)};
    unsigned status = judgeFace(face, size, previewRect, detectRect, settings);
    const double now = fnd::Scheduler::main().now();

    FaceResult result;
    {
        std::lock_guard lock(m_lock);
        // After reset() the clock has no start; it begins with this frame, so the time spent
        // stopped isn't counted.
        if (!m_startedAt) m_startedAt = now;
        if (status == kOK) {
            ++m_goodFrames;
            // A tie keeps the earlier frame. The pixels can be moved because nothing below reads
            // `frame` again.
            if (!m_best || face->sharpness > m_best->face.sharpness)
                m_best = Gathered{std::move(frame), *face};
            // Good frames 1 and 2 report 29; the third goes on to the pictures.
            if (m_goodFrames < kGoodFramesNeeded) {
                status = kGathering;
            } else {
                const int width = std::max(1, static_cast<int>(settings.cropFaceSizeWidth));
                const std::string picture = facePictureBase64(m_best->frame, m_best->face.face, width);
                // Repeats the one best picture: a setting of 3 gives three equal entries, 0 or
                // less gives one, and an empty picture gives none.
                for (int i = 0; i < std::max(1, settings.maxCropImageNum) && !picture.empty(); ++i)
                    result.bestImage.push_back(picture);
                result.cropImage = facePicture(m_best->frame, m_best->face.face, width);
                result.landMarks = m_best->face.landmarks;
                m_goodFrames = 0;
                m_best.reset();
                m_startedAt = now;
            }
        } else {
            m_goodFrames = 0;
            m_best.reset();
            // Tested on bad frames only, so a run that is gathering can finish late. With a
            // time-out of 10 and a start at 100, a bad frame at 110 gives 28 and the next 28 can't
            // come before 120.
            if (now - *m_startedAt >= settings.conditionTimeout) {
                status = kDetectionTimeout;
                m_startedAt = now;
            }
        }
    }
    if (completionHandler) completionHandler(result, status);
}

void resetFaceManagers() {
    resetFaceSettings();
    auto& detection = IDLFaceDetectionManager::sharedInstance();
    {
        std::lock_guard lock(detection.m_lock);
        detection.m_startedAt.reset();
        detection.m_goodFrames = 0;
        detection.m_best.reset();
        detection.m_script.reset();
    }
    IDLFaceLivenessManager::sharedInstance().resetForTesting();
}

} // namespace portico::sdk
