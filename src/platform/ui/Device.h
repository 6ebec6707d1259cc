// The device the app runs on: model, system name and version, machine identifier, name, idiom and
// physical orientation (settable; posts "UIDeviceOrientationDidChangeNotification"). Main queue
// only.
#pragma once

#include <string>

namespace portico::ui {

inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6
};
enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    static Device& currentDevice();
    // Sets the facts to match a screen preset ("iphone8", "iphonex", "ipad").
    void configureForPreset(const std::string& presetName);

    std::string model = "iPhone"; // "iPhone", "iPad"
    std::string localizedModel = "iPhone";
    std::string systemName = "iOS";
    std::string systemVersion = "13.0";
    std::string name = "Portico";       // the device's user-visible name
    std::string machine = "iPhone10,1"; // hardware identifier the device tables key on
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::Phone;
    bool proximityMonitoringEnabled = false;

    DeviceOrientation orientation() const { return m_orientation; }
    // Changes the physical orientation, posts the notification and lets the application turn
    // the interface when the top controller allows it.
    void setOrientation(DeviceOrientation o);

    static void resetForTesting();

private:
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
};

} // namespace portico::ui
