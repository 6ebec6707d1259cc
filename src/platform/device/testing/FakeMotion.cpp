/*
 * Hands test readings to the motion handlers that have been started. Sources made by the factory
 * hold no handlers of their own: they write them to the shared State, where accelerate() and
 * rotate() pick them up and call them directly. An empty handler is what marks a sensor as
 * stopped.
 */
#include "platform/device/testing/FakeMotion.h"

#include <utility>

namespace portico::device::testing {

struct FakeMotion::State {
    bool accelerometer = true, gyroscope = true;
    // One slot per sensor serves all sources, so the latest start replaces the handler before it.
    MotionSource::Handler onAcceleration, onRotation;
    // -1 until the sensor is first started; stopping leaves the last interval in place.
    double accelerometerInterval = -1, gyroInterval = -1;
};

class FakeMotion::Source : public MotionSource {
public:
    explicit Source(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    bool isAccelerometerAvailable() const override { return m_state->accelerometer; }
    bool isGyroAvailable() const override { return m_state->gyroscope; }
    void startAccelerometer(double interval, Handler handler) override {
        m_state->accelerometerInterval = interval;
        m_state->onAcceleration = std::move(handler);
    }
    void stopAccelerometer() override { m_state->onAcceleration = nullptr; }
    void startGyro(double interval, Handler handler) override {
        m_state->gyroInterval = interval;
        m_state->onRotation = std::move(handler);
    }
    void stopGyro() override { m_state->onRotation = nullptr; }

private:
    std::shared_ptr<State> m_state;
};

FakeMotion::FakeMotion() : m_state(std::make_shared<State>()) {
    m_previous = MotionSource::setFactory([state = m_state] { return std::make_unique<Source>(state); });
}

FakeMotion::~FakeMotion() {
    MotionSource::setFactory(std::move(m_previous));
}

// Changes just what the availability queries answer; a handler already started goes on receiving
// readings.
void FakeMotion::setSensors(bool accelerometer, bool gyroscope) {
    m_state->accelerometer = accelerometer;
    m_state->gyroscope = gyroscope;
}

void FakeMotion::accelerate(MotionReading reading) {
    // Calling a copy keeps the function object alive if the handler stops its own sensor, which
    // clears the slot.
    if (auto h = m_state->onAcceleration) h(reading);
}

void FakeMotion::rotate(MotionReading reading) {
    if (auto h = m_state->onRotation) h(reading);
}

bool FakeMotion::accelerometerRunning() const {
    return static_cast<bool>(m_state->onAcceleration);
}

bool FakeMotion::gyroRunning() const {
    return static_cast<bool>(m_state->onRotation);
}

double FakeMotion::accelerometerInterval() const {
    return m_state->accelerometerInterval;
}

double FakeMotion::gyroInterval() const {
    return m_state->gyroInterval;
}

} // namespace portico::device::testing
