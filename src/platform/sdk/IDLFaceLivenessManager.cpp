/*
 * Feeds judged frames to a LivenessTracker and keeps the pictures that go with its answers. The
 * tracker decides the status; this code adds the sharpest good frame and the crops of finished
 * actions. livenesswithList sets what to ask and comes before startInitial, which builds the
 * tracker from it and clears the earlier pictures.
 */
#include "platform/sdk/IDLFaceLivenessManager.h"

#include "platform/foundation/Scheduler.h"

namespace portico::sdk {

IDLFaceLivenessManager& IDLFaceLivenessManager::sharedInstance() {
    static IDLFaceLivenessManager manager;
    return manager;
}

void IDLFaceLivenessManager::livenesswithList(const std::vector<int>& list, bool order,
                                              int numberOfLiveness) {
    std::lock_guard lock(m_lock);
    m_configuration = {list, order, numberOfLiveness};
    // A running tracker holds its own list of actions; dropping it makes the new list take effect.
    m_tracker.reset();
}

void IDLFaceLivenessManager::startInitial() {
    preloadFaceModels();
    std::lock_guard lock(m_lock);
    m_tracker.emplace(m_configuration.list, m_configuration.order, m_configuration.count,
                      fnd::Scheduler::main().now());
    m_bestFrame.reset();
    m_actionImages.clear();
}

void IDLFaceLivenessManager::reset() {
    std::lock_guard lock(m_lock);
    m_tracker.reset();
    m_bestFrame.reset();
    m_actionImages.clear();
}

void IDLFaceLivenessManager::script(std::vector<ScriptedFaceStep> steps) {
    std::lock_guard lock(m_lock);
    m_script.emplace(steps.begin(), steps.end());
}

IDLFaceLivenessManager::Configuration IDLFaceLivenessManager::configuration() {
    std::lock_guard lock(m_lock);
    return m_configuration;
}

void IDLFaceLivenessManager::resetForTesting() {
    std::lock_guard lock(m_lock);
    m_configuration = {};
    m_tracker.reset();
    m_bestFrame.reset();
    m_actionImages.clear();
    m_script.reset();
}

void IDLFaceLivenessManager::livenessStratrgyWithImage(const ui::ImagePtr& image, const ui::Rect& previewRect,
                                                       const ui::Rect& detectRect,
                                                       const FaceStatusHandler& completionHandler) {
    using namespace face_status;
    {
        std::unique_lock lock(m_lock);
        if (m_script) {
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
    const unsigned quality = judgeFace(face, size, previewRect, detectRect, settings, {.pose = false});
    const double now = fnd::Scheduler::main().now();
    const int width = std::max(1, static_cast<int>(settings.cropFaceSizeWidth));

    FaceResult result;
    unsigned status;
    {
        std::lock_guard lock(m_lock);
        // Without startInitial the check starts here, its time-out counted from this frame.
        if (!m_tracker)
            m_tracker.emplace(m_configuration.list, m_configuration.order, m_configuration.count, now);
        // Landmarks are read only for a good face, as there may be none otherwise; the tracker
        // returns a bad quality before it looks at the pose.
        const FacePose pose = quality == kOK ? FaceAnalyzer::poseOf(face->landmarks) : FacePose{};
        const auto step = m_tracker->advance(quality, pose, now, settings.conditionTimeout);
        status = step.status;
        // Done before the results are filled, so the finishing frame can itself be the sharpest.
        // The pixels are copied, not moved, because the action's crop below still needs `frame`.
        if (quality == kOK && (!m_bestFrame || face->sharpness > m_bestFace.sharpness)) {
            m_bestFrame = frame;
            m_bestFace = *face;
        }
        // The tracker sets done only for a frame of quality 0, so `face` holds a value here.
        if (step.done) {
            // The shake has an empty key and gets no picture; an action listed twice keeps its
            // later one.
            if (const std::string key = actionImageKey(*step.done); !key.empty())
                m_actionImages[key] = facePictureBase64(frame, face->face, width);
            // Carries the pictures of the actions done so far, not just this one.
            result.actionImages = m_actionImages;
        }
        // Status 0 comes on the frame after the last action's 27 and again on later frames until a
        // restart, even when that frame's own quality is bad: the pictures come from the kept one.
        if (status == kOK && m_bestFrame) {
            if (const std::string picture = facePictureBase64(*m_bestFrame, m_bestFace.face, width);
                !picture.empty())
                result.bestImage.push_back(picture);
            result.cropImage = facePicture(*m_bestFrame, m_bestFace.face, width);
            result.landMarks = m_bestFace.landmarks;
            result.actionImages = m_actionImages;
        }
    }
    if (completionHandler) completionHandler(result, status);
}

} // namespace portico::sdk
