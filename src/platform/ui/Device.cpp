/*
 * Keeps one process-wide Device, created on first use, and turns a change of its physical
 * orientation into a notification followed by a rotation request to the application. The free
 * function at the end translates the stored orientation into the interface's terms.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <memory>

namespace portico::ui {

namespace {
std::unique_ptr<Device>& instance() {
    static std::unique_ptr<Device> device;
    return device;
}
} // namespace

Device& Device::currentDevice() {
    auto& d = instance();
    if (!d) d = std::make_unique<Device>();
    return *d;
}

// References from currentDevice() are invalid after this; the next call builds a new device with
// the header's defaults.
void Device::resetForTesting() {
    instance().reset();
}

// Any name other than "ipad" and "iphonex" gets the iPhone10,1 facts. System version, name and
// orientation stay as they were.
void Device::configureForPreset(const std::string& presetName) {
    if (presetName == "ipad") {
        model = localizedModel = "iPad";
        machine = "iPad7,5";
        userInterfaceIdiom = UserInterfaceIdiom::Pad;
    } else {
        model = localizedModel = "iPhone";
        machine = presetName == "iphonex" ? "iPhone10,3" : "iPhone10,1";
        userInterfaceIdiom = UserInterfaceIdiom::Phone;
    }
}

void Device::setOrientation(DeviceOrientation o) {
    if (o == m_orientation) return;
    // Stored before the post, so observers that read orientation() get the new value. Setting the
    // same orientation again returned above and notifies nobody.
    m_orientation = o;
    fnd::NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification);
    Application::sharedApplication().attemptRotationToDeviceOrientation();
}

// The interface orientation the device's physical orientation asks for (Unknown for flat or
// unknown). Landscape sides are mirrored between device and interface, as on the phone.
InterfaceOrientation interfaceOrientationForDevice() {
    switch (Device::currentDevice().orientation()) {
    case DeviceOrientation::Portrait:
        return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown:
        return InterfaceOrientation::PortraitUpsideDown;
    case DeviceOrientation::LandscapeLeft:
        return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight:
        return InterfaceOrientation::LandscapeLeft;
    default:
        return InterfaceOrientation::Unknown;
    }
}

} // namespace portico::ui
