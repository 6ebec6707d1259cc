// Motion sensors for tests, installed as the MotionSource backend while it lives: the test says which
// sensors exist and hands readings to the running streams. Main queue only.
#pragma once

#include "platform/device/MotionSource.h"

#include <memory>

namespace portico::device::testing {

class FakeMotion {
public:
    FakeMotion();
    ~FakeMotion();
    FakeMotion(const FakeMotion&) = delete;
    FakeMotion& operator=(const FakeMotion&) = delete;

    void setSensors(bool accelerometer, bool gyroscope);
    // A reading to every running stream of that sensor.
    void accelerate(MotionReading reading);
    void rotate(MotionReading reading);
    bool accelerometerRunning() const;
    bool gyroRunning() const;
    // The interval of the last start of each sensor.
    double accelerometerInterval() const;
    double gyroInterval() const;

private:
    class Source;
    struct State;
    std::shared_ptr<State> m_state;
    MotionSource::Factory m_previous;
};

} // namespace portico::device::testing
