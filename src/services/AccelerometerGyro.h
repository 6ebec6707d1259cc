// Motion readings for pages: gyroscope or accelerometer readings to a block, narrowed to 32-bit
// floats, one call per reading on the main queue. A desktop has no gyroscope: starting it logs
// "设备没有陀螺仪" and the block is never called; a missing accelerometer logs "设备没有加速器".
// An interval of 0 means the fastest rate, 10 ms here.
//
// Threads: main queue only.
#pragma once

#include "platform/device/MotionSource.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

class AccelerometerGyro {
public:
    using Block = std::function<void(float x, float y, float z)>;
    static constexpr double kFastestInterval = 0.01;

    static AccelerometerGyro& sharedGravity();

    float timeInterval() const { return m_timeInterval; }
    void setTimeInterval(float seconds) { m_timeInterval = seconds; }
    void startGyroUpdatesBlock(Block block);
    void startAccelerometerUpdatesBlock(Block block);
    void stopGyro();
    void stopAccelerometer();

    // {"x":"%f","y":"%f","z":"%f"} with a full stop in every locale.
    static std::string readingText(float x, float y, float z);

    // Stops both streams and makes a new sensor source (tests).
    void forget();

private:
    AccelerometerGyro() = default;
    device::MotionSource& manager();
    double interval() const { return m_timeInterval > 0 ? m_timeInterval : kFastestInterval; }

    std::unique_ptr<device::MotionSource> m_manager;
    Block completeBlockGyro;
    Block completeBlockAccelerometer;
    float m_timeInterval = 0;
};

} // namespace portico
