// The face SDK's settings: the thresholds every detection and liveness frame is judged by. The
// screens set them when they are built; the values stay for the run (they are global to the SDK).
//
// Units of this stand-in: sizes in frame pixels, the illumination as the face's mean grey (0...255),
// angles in degrees, the condition time-out in seconds. The blur and occlusion thresholds and the
// not-a-face threshold are the vendor's scores, kept but not measured here.
//
// Threads: any thread (locked); the screens write on the main queue, the managers read on the camera
// strand.
#pragma once

#include <mutex>

namespace portico::sdk {

struct FaceSettings {
    int minFaceSize = 200;
    float cropFaceSizeWidth = 400;
    float occluThreshold = 0.5f;
    int illumThreshold = 40;
    float blurThreshold = 0.7f;
    int pitch = 10, yaw = 10, roll = 10;
    bool isCheckQuality = true;
    double conditionTimeout = 10.0;
    float notFaceThreshold = 0.6f;
    int maxCropImageNum = 1;
};

class FaceSDKManager {
public:
    static FaceSDKManager& sharedInstance();

    void setMinFaceSize(int value);
    void setCropFaceSizeWidth(float value);
    void setOccluThreshold(float value);
    void setIllumThreshold(int value);
    void setBlurThreshold(float value);
    void setEulurAngleThrPitch(int pitch, int yaw, int roll);
    void setIsCheckQuality(bool value);
    void setConditionTimeout(double seconds);
    void setNotFaceThreshold(float value);
    void setMaxCropImageNum(int value);

    FaceSettings settings() const;

private:
    friend void resetFaceSettings();
    mutable std::mutex m_lock;
    FaceSettings m_settings;
};

void resetFaceSettings();

} // namespace portico::sdk
