// Motion readings: single precision, the fastest rate for an interval of 0, and missing sensors.
#include "services/AccelerometerGyro.h"

#include "platform/device/testing/FakeMotion.h"

#include "helpers/PorticoTest.h"

#include <gtest/gtest.h>

#include <clocale>

namespace portico {
namespace {

// Feeds a fake motion device and collects what the shared motion object hands to its blocks.
// Gyroscope and accelerometer readings land in one vector, so its size counts the deliveries of
// both streams together. A test starts a stream, pushes a value through the fake, then looks at
// the vector and at which sensors still run.
class AccelerometerGyroTest : public portico::testing::PorticoTest {
protected:
    device::testing::FakeMotion sensors;
    std::vector<std::array<float, 3>> readings;
    // The block holds a pointer to the fixture, so it must not run after the fixture is gone.
    AccelerometerGyro::Block keep() {
        return [this](float x, float y, float z) { readings.push_back({x, y, z}); };
    }
};

TEST_F(AccelerometerGyroTest, ReadingsArriveInSinglePrecision) {
    auto& motion = AccelerometerGyro::sharedGravity();
    motion.startGyroUpdatesBlock(keep());
    EXPECT_EQ(sensors.gyroInterval(), AccelerometerGyro::kFastestInterval)
        << "interval 0 runs at the fastest rate";
    sensors.rotate({0.1234567890, -1, 2});
    ASSERT_EQ(readings.size(), 1u);
    // The input has more digits than a float holds; this is the nearest float, compared exactly.
    EXPECT_EQ(readings[0][0], 0.123456791f);
    EXPECT_EQ(static_cast<double>(readings[0][0]), static_cast<double>(static_cast<float>(0.1234567890)));
    // German writes a decimal comma, yet the text must keep its points.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(AccelerometerGyro::readingText(readings[0][0], -1, 2),
              "{\"x\":\"0.123457\",\"y\":\"-1.000000\",\"z\":\"2.000000\"}");
    // The locale belongs to the whole process, so it is put back for later tests.
    std::setlocale(LC_NUMERIC, "C");

    motion.setTimeInterval(0.1f);
    motion.startAccelerometerUpdatesBlock(keep());
    // 0.1f widened to double is not 0.1, hence the comparison as floats.
    EXPECT_FLOAT_EQ(static_cast<float>(sensors.accelerometerInterval()), 0.1f);
    sensors.accelerate({0, -1, 0});
    motion.stopAccelerometer();
    sensors.accelerate({0, 1, 0});
    // One gyroscope reading and one accelerometer reading; the one sent after the stop adds
    // nothing.
    EXPECT_EQ(readings.size(), 2u);
    EXPECT_TRUE(sensors.gyroRunning());
}

TEST_F(AccelerometerGyroTest, AMissingSensorLogsAndLeavesTheOtherStream) {
    sensors.setSensors(true, false);
    auto& motion = AccelerometerGyro::sharedGravity();
    motion.startAccelerometerUpdatesBlock(keep());
    motion.startGyroUpdatesBlock(keep());
    EXPECT_FALSE(sensors.gyroRunning());
    EXPECT_TRUE(sensors.accelerometerRunning());
    motion.stopGyro(); // never started: nothing
    sensors.accelerate({1, 0, 0});
    EXPECT_EQ(readings.size(), 1u);
}

} // namespace
} // namespace portico
