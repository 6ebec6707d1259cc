/*
 * Keeps one process-wide settings record behind a mutex: the setters change their part in place,
 * and readers get a copy of the whole through settings(). The face managers take that copy once
 * per frame, so a change made while a frame is being judged applies from a later one.
 */
#include "platform/sdk/FaceSDKManager.h"

namespace portico::sdk {

FaceSDKManager& FaceSDKManager::sharedInstance() {
    static FaceSDKManager manager;
    return manager;
}

// Each use expands to one locked setter. Values are stored as given, so readers bound them: the
// managers turn a crop width of 0 into 1.
#define PORTICO_FACE_SETTER(name, type, field)                                                               \
    void FaceSDKManager::name(type value) {                                                                  \
        std::lock_guard lock(m_lock);                                                                        \
        m_settings.field = value;                                                                            \
    }
PORTICO_FACE_SETTER(setMinFaceSize, int, minFaceSize)
PORTICO_FACE_SETTER(setCropFaceSizeWidth, float, cropFaceSizeWidth)
PORTICO_FACE_SETTER(setOccluThreshold, float, occluThreshold)
PORTICO_FACE_SETTER(setIllumThreshold, int, illumThreshold)
PORTICO_FACE_SETTER(setBlurThreshold, float, blurThreshold)
PORTICO_FACE_SETTER(setIsCheckQuality, bool, isCheckQuality)
PORTICO_FACE_SETTER(setConditionTimeout, double, conditionTimeout)
PORTICO_FACE_SETTER(setNotFaceThreshold, float, notFaceThreshold)
PORTICO_FACE_SETTER(setMaxCropImageNum, int, maxCropImageNum)
#undef PORTICO_FACE_SETTER

void FaceSDKManager::setEulurAngleThrPitch(int pitch, int yaw, int roll) {
    // One lock spans the three angles, so a reader can't get a new pitch with an old yaw.
    std::lock_guard lock(m_lock);
    m_settings.pitch = pitch;
    m_settings.yaw = yaw;
    m_settings.roll = roll;
}

FaceSettings FaceSDKManager::settings() const {
    std::lock_guard lock(m_lock);
    return m_settings;
}

void resetFaceSettings() {
    auto& manager = FaceSDKManager::sharedInstance();
    std::lock_guard lock(manager.m_lock);
    manager.m_settings = FaceSettings{};
}

} // namespace portico::sdk
