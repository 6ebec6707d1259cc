/*
 * Makes motion sources through one replaceable factory, falling back to a source without sensors
 * when the factory is unset or returns nullptr.
 */
#include "platform/device/MotionSource.h"

#include <utility>

namespace portico::device {
namespace {

class NoSensors : public MotionSource {
public:
    bool isAccelerometerAvailable() const override { return false; }
    // The handler is dropped without a call, so callers should ask isAccelerometerAvailable first.
    void startAccelerometer(double, Handler) override {}
    void stopAccelerometer() override {}
};

MotionSource::Factory& factory() {
    static MotionSource::Factory installed;
    return installed;
}

} // namespace

std::unique_ptr<MotionSource> MotionSource::create() {
    if (auto& f = factory())
        if (auto source = f()) return source;
    return std::make_unique<NoSensors>();
}

MotionSource::Factory MotionSource::setFactory(Factory f) {
    return std::exchange(factory(), std::move(f));
}

} // namespace portico::device
