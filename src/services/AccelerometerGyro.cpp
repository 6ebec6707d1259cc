/*
 * Passes gyroscope and accelerometer readings from one lazily made motion source to one block per
 * sensor. Starting checks that the sensor exists, stores the block, then opens the stream, whose
 * callback looks up the stored block at each reading.
 */
#include "services/AccelerometerGyro.h"

#include "platform/foundation/Log.h"

#include <charconv>

namespace portico {
namespace {

std::string sixDecimals(float value) {
    // Large enough for any finite float: the largest has 39 digits before the point, so sign,
    // point and six decimals make 47 characters.
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(text, end);
}

} // namespace

AccelerometerGyro& AccelerometerGyro::sharedGravity() {
    static AccelerometerGyro* shared = new AccelerometerGyro();
    return *shared;
}

device::MotionSource& AccelerometerGyro::manager() {
    if (!m_manager) m_manager = device::MotionSource::create();
    return *m_manager;
}

void AccelerometerGyro::startGyroUpdatesBlock(Block block) {
    if (!manager().isGyroAvailable()) return log::info("motion", "设备没有陀螺仪");
    // Stored before the stream starts, so the first reading finds it. The interval is read here
    // too; a later setTimeInterval needs a new start.
    completeBlockGyro = std::move(block);
    manager().startGyro(interval(), [this](const device::MotionReading& r) {
        if (completeBlockGyro)
            completeBlockGyro(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z));
    });
}

void AccelerometerGyro::startAccelerometerUpdatesBlock(Block block) {
    if (!manager().isAccelerometerAvailable()) return log::info("motion", "设备没有加速器");
    completeBlockAccelerometer = std::move(block);
    manager().startAccelerometer(interval(), [this](const device::MotionReading& r) {
        if (completeBlockAccelerometer)
            completeBlockAccelerometer(static_cast<float>(r.x), static_cast<float>(r.y),
                                       static_cast<float>(r.z));
    });
}

void AccelerometerGyro::stopGyro() {
    // Uses m_manager directly, so stopping never creates a source.
    if (m_manager) m_manager->stopGyro();
}

void AccelerometerGyro::stopAccelerometer() {
    if (m_manager) m_manager->stopAccelerometer();
}

std::string AccelerometerGyro::readingText(float x, float y, float z) {
    return "{\"x\":\"" + sixDecimals(x) + "\",\"y\":\"" + sixDecimals(y) + "\",\"z\":\"" + sixDecimals(z) +
           "\"}";
}

void AccelerometerGyro::forget() {
    stopGyro();
    stopAccelerometer();
    m_manager.reset();
    completeBlockGyro = nullptr;
    completeBlockAccelerometer = nullptr;
    m_timeInterval = 0;
}

} // namespace portico
