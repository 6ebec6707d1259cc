// The accelerometer of a convertible or a tablet: iio-sensor-proxy on the system bus
// (net.hadess.SensorProxy). It tells only which way the screen is turned (AccelerometerOrientation);
// each interval gives that as a vector of 1 g along the screen's axis that points down. While the
// orientation is unknown ("undefined") there is no reading. The sensor is claimed while readings run
// and released at their stop.
//
// Threads: main queue only; readings arrive on the main queue.
#pragma once

#include "platform/device/MotionSource.h"

#include <memory>
#include <optional>
#include <string>

namespace portico::device {

// The reading for an orientation the proxy names; nothing for "undefined" or a name it does not use.
std::optional<MotionReading> readingForOrientation(const std::string& orientation);

// The proxy on the bus at `systemBusAddress` ("" for the system bus); nullptr when that bus has no
// sensor proxy, or the proxy has no accelerometer.
std::unique_ptr<MotionSource> makeSensorProxyMotion(const std::string& systemBusAddress = {});

// Motion sources come from the sensor proxy when the desktop has an accelerometer; otherwise the
// device has no motion sensors.
void installSensorProxyMotion();

} // namespace portico::device
