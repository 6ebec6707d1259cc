// The motion backend against iio-sensor-proxy played on a private message bus: the screen's
// orientation as a reading each interval while the accelerometer is claimed, turns told by the
// proxy, the release at the stop; a proxy without an accelerometer and a desktop without a proxy.
#include "platform/device/SensorProxyMotion.h"
#include "helpers/PlayedBusService.h"
#include "support/MainLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico {
namespace {

using namespace std::chrono_literals;
using portico::testing::PlayedBusService;

// Orientation names become gravity readings, first through the plain conversion function and then
// through a source that talks to a played proxy. playSensorProxy sets the properties the source
// looks at, and the tests change the orientation while the source runs. Readings arrive on the
// main loop into a shared list, so each check spins the loop first. Silence is shown by a list
// that stops growing over several intervals.
constexpr const char* kIntrospection = R"(<node>
<interface name='net.hadess.SensorProxy'>
  <property name='HasAccelerometer' type='b' access='read'/>
  <property name='AccelerometerOrientation' type='s' access='read'/>
  <method name='ClaimAccelerometer'/>
  <method name='ReleaseAccelerometer'/>
</interface>
</node>)";

constexpr const char* kPath = "/net/hadess/SensorProxy";
constexpr const char* kProxy = "net.hadess.SensorProxy";

std::unique_ptr<PlayedBusService> playSensorProxy(bool accelerometer, const char* orientation) {
    // The null stands where a method handler could be given. The tests look at the claim and the
    // release only through received().
    auto service = std::make_unique<PlayedBusService>(kIntrospection,
                                                      std::vector<PlayedBusService::Object>{{kPath, kProxy}},
                                                      std::vector<std::string>{kProxy}, nullptr);
    // Both properties are set before the service is handed out, because makeSensorProxyMotion
    // decides from HasAccelerometer whether there is a source at all.
    service->setProperty(kPath, kProxy, "HasAccelerometer", g_variant_new_boolean(accelerometer));
    service->setProperty(kPath, kProxy, "AccelerometerOrientation", g_variant_new_string(orientation));
    return service;
}

bool same(const device::MotionReading& a, const device::MotionReading& b) {
    // Exact comparison is enough here, since the expected components are 0, 1 or -1 and need no
    // rounding.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(SensorProxyMotionTest, EachOrientationIsOneGravityAlongTheAxisThatPointsDown) {
    struct Case {
        const char* orientation;
        std::optional<device::MotionReading> reading;
    };
    // Upright, gravity pulls along negative y, so "normal" is (0, -1, 0), and turning the screen
    // over flips the sign. The last two names have no direction in the screen's plane and give no
    // reading.
    const std::vector<Case> cases = {
        {"normal", device::MotionReading{0, -1, 0}},
        {"bottom-up", device::MotionReading{0, 1, 0}},
        {"left-up", device::MotionReading{1, 0, 0}},
        {"right-up", device::MotionReading{-1, 0, 0}},
        {"undefined", std::nullopt},
        {"face-up", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reading = device::readingForOrientation(c.orientation);
        // This has to be an ASSERT: it ends the test on a mismatch, so the expected reading is
        // dereferenced below only when it exists.
        ASSERT_EQ(reading.has_value(), c.reading.has_value()) << c.orientation;
        if (reading) {
            EXPECT_TRUE(same(*reading, *c.reading)) << c.orientation;
        }
    }
}

TEST(SensorProxyMotionTest, ReadingsFollowTheScreenWhileClaimed) {
    auto service = playSensorProxy(true, "normal");
    ASSERT_TRUE(service->ready()) << "no private message bus (dbus-daemon)";
    auto source = device::makeSensorProxyMotion(service->address());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isAccelerometerAvailable());
    EXPECT_FALSE(source->isGyroAvailable());

    auto readings = std::make_shared<std::vector<device::MotionReading>>();
    // At 0.02 s an interval, three readings take about 60 ms, far inside the 5 s limit. The
    // callback shares the list, so it stays valid as long as the source keeps the callback.
    source->startAccelerometer(0.02, [readings](const device::MotionReading& r) { readings->push_back(r); });
    ASSERT_TRUE(support::spinUntil([&] { return readings->size() >= 3; }, 5s));
    EXPECT_TRUE(service->received("ClaimAccelerometer"));
    EXPECT_TRUE(same(readings->back(), {0, -1, 0}));

    service->setProperty(kPath, kProxy, "AccelerometerOrientation", g_variant_new_string("left-up"));
    // Readings with the old orientation may still come in before the change crosses the bus, so
    // the test waits for the latest one to turn.
    ASSERT_TRUE(support::spinUntil([&] { return same(readings->back(), {1, 0, 0}); }, 5s));
    // Lying flat, the proxy knows no orientation: no reading rather than a wrong one.
    service->setProperty(kPath, kProxy, "AccelerometerOrientation", g_variant_new_string("undefined"));
    ASSERT_TRUE(support::spinUntil(
        [&] {
            // One try watches for 100 ms, about five intervals. If a reading came in because the
            // change had not arrived yet, the try fails and another window begins.
            const auto before = readings->size();
            support::spinFor(100ms);
            return readings->size() == before;
        },
        5s));

    source->stopAccelerometer();
    ASSERT_TRUE(support::spinUntil([&] { return service->received("ReleaseAccelerometer"); }, 5s));
    // The orientation goes back to one that has a reading. Left at "undefined", the silence below
    // would prove nothing about the stop.
    service->setProperty(kPath, kProxy, "AccelerometerOrientation", g_variant_new_string("normal"));
    const auto stopped = readings->size();
    support::spinFor(200ms); // ten intervals: a reading still running would show
    EXPECT_EQ(readings->size(), stopped);
}

TEST(SensorProxyMotionTest, NoAccelerometerOrNoProxyMeansNoSensors) {
    auto service = playSensorProxy(false, "undefined");
    ASSERT_TRUE(service->ready()) << "no private message bus (dbus-daemon)";
    // Here the proxy is on the bus but says it has no accelerometer; below, the proxy itself is
    // absent. Both give a null source.
    EXPECT_FALSE(device::makeSensorProxyMotion(service->address()));

    testing::PrivateMessageBus empty;
    ASSERT_FALSE(empty.address().empty());
    EXPECT_FALSE(device::makeSensorProxyMotion(empty.address()));
    // Installed on such a desktop, the device has no accelerometer.
    auto previous = device::MotionSource::setFactory(
        [address = empty.address()] { return device::makeSensorProxyMotion(address); });
    // create() is dereferenced directly, so it must return a source even though the factory gives
    // null.
    EXPECT_FALSE(device::MotionSource::create()->isAccelerometerAvailable());
    device::MotionSource::setFactory(std::move(previous));
}

} // namespace
} // namespace portico
