// The device's motion sensors: accelerometer readings in units of gravity, one per interval. A
// desktop has no gyroscope; its accelerometer (iio-sensor-proxy) tells only which way the screen is
// turned, given here as a vector of ±1 g along the axis that points down. A backend is installed
// with setFactory; without one the device has no sensors.
//
// Threads: main queue only; readings arrive on the main queue.
#pragma once

#include <functional>
#include <memory>

namespace portico::device {

struct MotionReading {
    double x = 0;
    double y = 0;
    double z = 0;
};

class MotionSource {
public:
    using Handler = std::function<void(const MotionReading& reading)>;
    using Factory = std::function<std::unique_ptr<MotionSource>()>;

    static std::unique_ptr<MotionSource> create();
    static Factory setFactory(Factory factory);

    virtual ~MotionSource() = default;

    virtual bool isAccelerometerAvailable() const = 0;
    virtual bool isGyroAvailable() const { return false; }
    // Readings every `interval` seconds until stop; a new start replaces interval and handler.
    virtual void startAccelerometer(double interval, Handler handler) = 0;
    virtual void stopAccelerometer() = 0;
    virtual void startGyro(double interval, Handler handler) {
        (void)interval;
        (void)handler;
    }
    virtual void stopGyro() {}
};

} // namespace portico::device
