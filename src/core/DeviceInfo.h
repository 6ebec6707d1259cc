// Facts about the device and the model table of machine identifiers.
//
// Threads: any thread; the shared instance is created once under a once-only guard and its
// `iDevice` never changes afterwards. Getters that ask the screen belong on the main queue.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portico {

class DeviceInfo {
public:
    // One row of the model table; nullptr where the table gives nothing.
    struct Model {
        const char* machines[2];
        const char* name;
        const char* processor;
        std::int64_t capacity; // mAh
        double voltage;        // V
    };
    static constexpr std::uint64_t kModelCount = 80;
    static const Model& model(std::uint64_t index);

    static DeviceInfo& shareManager();

    // The table row of the machine identifier of the device the app runs as (ui::Device).
    static std::uint64_t transformMachineToIdevice();
    // The table row of a machine identifier: its row, 77 for "i386", 78 for "x86_64", else 79.
    static std::uint64_t transformMachineToIdevice(std::string_view machine);

    std::uint64_t iDevice() const { return m_iDevice; }
    void setIDevice(std::uint64_t index) { m_iDevice = index < kModelCount ? index : kModelCount - 1; }

    std::optional<std::string> getDeviceName() const;
    std::optional<std::string> getCPUProcessor() const;
    std::int64_t getBatteryCapacity() const;
    double getBatterVolocity() const;

    // The system version and the owner's name for the device.
    std::string getCurrentSystem() const;
    std::string getDeviceOtherName() const;
    // The main screen's size in pixels.
    ui::Size getResolution() const;
    // The main screen's brightness, 0...1.
    double getScreenLight() const;
    // The Info.plist values "CFBundleVersion" and "CFBundleShortVersionString" (null when absent).
    fnd::Value getCFBundleVersion() const;
    fnd::Value getCFBundleShortVersionString() const;

    // One IPv4 address of an interface that is up (the last one listed), or "".
    std::string getDeviceIPAddresses() const;
    // The first IPv4 or IPv6 address of the named interface; nothing for an empty name and
    // "该设备不存在该ip地址" when the interface has none.
    std::optional<std::string> ipAddressWithIfaName(std::string_view name) const;
    std::optional<std::string> getIpAddressWIFI() const { return ipAddressWithIfaName("en0"); }
    std::optional<std::string> getIpAddressCell() const { return ipAddressWithIfaName("pdp_ip0"); }

    // The MAC address found by multicast DNS. There is no such service here: nothing.
    std::optional<std::string> getMacAddress() const;

    // The carrier of the SIM card. This machine has no modem: nothing.
    std::optional<std::string> getOperator() const;
    // "1" China Mobile, "2" China Unicom, "3" China Telecom, "0" none or other.
    std::string getOperatorNum() const;
    static std::string operatorNumForName(const std::optional<std::string>& carrier);

    // One address of an interface, as the interface list gives it (for the address choice).
    struct InterfaceAddress {
        std::string name;
        bool up = false;
        std::string address; // dotted IPv4
    };
    // The choice of getDeviceIPAddresses over a list: the last IPv4 address of an interface that
    // is up ("" when none), an alias "eth0:1" counting as its interface "eth0".
    static std::string chooseIPAddress(const std::vector<InterfaceAddress>& list);

private:
    DeviceInfo() = default;
    std::uint64_t m_iDevice = kModelCount - 1;
};

// Stands in for the advertising and vendor identifiers, and gives neither.
class DeviceInfo2 {
public:
    static std::optional<std::string> getIDFA() { return std::nullopt; }
    static std::optional<std::string> getIDFV() { return std::nullopt; }
};

} // namespace portico
