/*
 * Answers questions about the device from three sources: a fixed model table, the platform's
 * device, screen and bundle objects, and the system's interface list. The machine identifier is
 * turned into a table row once, when the shared instance is made, and the name, processor and
 * battery getters then only look up that stored row. The other getters keep nothing and ask their
 * source again on each call. For interface addresses, getDeviceIPAddresses() collects the entries
 * and leaves the choice to chooseIPAddress(), which works on a plain list and so needs no real
 * interfaces. The carrier number is likewise worked out from a plain name.
 */
#include "core/DeviceInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>

namespace portico {

namespace {

// The model table: the row index is `iDevice`. Rows 44, 48, 57 and 61 are reached by no machine
// identifier; every identifier the table does not hold gives the last row.
constexpr std::array<DeviceInfo::Model, DeviceInfo::kModelCount> kModels = {{
    {{"iPhone1,1"}, "iPhone 1G", "ARM 1176JZ", 1400, 3.7},                               // 0
    {{"iPhone1,2"}, "iPhone 3G", "ARM 1176JZ", 1150, 3.7},                               // 1
    {{"iPhone2,1"}, "iPhone 3GS", "ARM Cortex-A8", 1219, 3.7},                           // 2
    {{"iPhone3,1"}, "iPhone 4", "Apple A4", 1420, 3.7},                                  // 3
    {{"iPhone3,3"}, "Verizon iPhone 4", "Apple A4", 1420, 3.7},                          // 4
    {{"iPhone4,1"}, "iPhone 4S", "Apple A5", 1430, 3.7},                                 // 5
    {{"iPhone5,1"}, "iPhone 5 (GSM)", "Apple A6", 1440, 3.8},                            // 6
    {{"iPhone5,2"}, "iPhone 5 (CDMA)", "Apple A6", 1440, 3.8},                           // 7
    {{"iPhone5,3"}, "iPhone 5C (GSM)", "Apple A6", 1507, 3.8},                           // 8
    {{"iPhone5,4"}, "iPhone 5C (GSM+CDMA)", "Apple A6", 0, 3.8},                         // 9
    {{"iPhone6,1"}, "iPhone 5S (GSM)", "Apple A7", 0, 3.8},                              // 10
    {{"iPhone6,2"}, "iPhone 5S (GSM+CDMA)", "Apple A7", 1570, 3.8},                      // 11
    {{"iPhone7,2"}, "iPhone 6", "Apple A8", 1810, 3.82},                                 // 12
    {{"iPhone7,1"}, "iPhone 6 Plus", "Apple A8", 2915, 3.82},                            // 13
    {{"iPhone8,1"}, "iPhone 6S", "Apple A9", 1715, 3.82},                                // 14
    {{"iPhone8,2"}, "iPhone 6S Plus", "Apple A9", 2750, 3.8},                            // 15
    {{"iPhone8,4"}, "iPhone SE", "Apple A9", 1624, 3.82},                                // 16
    {{"iPhone9,1"}, "国行/日版/港行 iPhone 7", "Apple A10", 1960, 3.8},                  // 17
    {{"iPhone9,2"}, "港行/国行 iPhone 7 Plus", "Apple A10", 2900, 3.82},                 // 18
    {{"iPhone9,3"}, "美版/台版 iPhone 7", "Apple A10", 1960, 3.8},                       // 19
    {{"iPhone9,4"}, "美版/台版 iPhone 7 Plus", "Apple A10", 2900, 3.82},                 // 20
    {{"iPhone10,1"}, "国行/日版 iPhone 8", "Apple A11", 1821, 3.82},                     // 21
    {{"iPhone10,2"}, "国行/日版 iPhone 8 Plus", "Apple A11", 2691, 3.82},                // 22
    {{"iPhone10,3"}, "国行/日版 iPhone X", "Apple A11", 2716, 3.81},                     // 23
    {{"iPhone10,4"}, "美版(Global) iPhone 8", "Apple A11", 1821, 3.82},                  // 24
    {{"iPhone10,5"}, "美版(Global) iPhone 8 Plus", "Apple A11", 2691, 3.82},             // 25
    {{"iPhone10,6"}, "美版(Global) iPhone X", "Apple A11", 2716, 3.81},                  // 26
    {{"iPhone11,8"}, "iPhone XR", "Apple A12", 2942, 3.81},                              // 27
    {{"iPhone11,2"}, "iPhone XS", "Apple A12", 2658, 3.81},                              // 28
    {{"iPhone11,6"}, "iPhone XS Max", "Apple A12", 3174, 3.8},                           // 29
    {{"iPod1,1"}, "iPod Touch 1G", "ARM 1176JZ", 789, 3.7},                              // 30
    {{"iPod2,1"}, "iPod Touch 2G", "ARM 1176JZ", 789, 3.7},                              // 31
    {{"iPod3,1"}, "iPod Touch 3G", "ARM Cortex-A8", 930, 3.7},                           // 32
    {{"iPod4,1"}, "iPod Touch 4G", "ARM Cortex-A8", 930, 3.7},                           // 33
    {{"iPod5,1"}, "iPod Touch 5(Gen)", "Apple A5", 1030, 3.7},                           // 34
    {{"iPod7,1"}, "iPod Touch 6G", "Apple A8", 1043, 3.83},                              // 35
    {{"iPad1,1"}, "iPad 1", "ARM Cortex-A8", 6613, 3.75},                                // 36
    {{"iPad1,2"}, "iPad 3G", nullptr, 0, 0.0},                                           // 37
    {{"iPad2,1"}, "iPad 2 (WiFi)", "ARM Cortex-A9", 6930, 3.8},                          // 38
    {{"iPad2,2"}, "iPad 2 (CDMA)", "ARM Cortex-A9", 6930, 3.8},                          // 39
    {{"iPad2,3", "iPad2,4"}, "iPad 2 (GSM)", "ARM Cortex-A9", 6930, 3.8},                // 40
    {{"iPad3,1"}, "iPad 3 (WiFi)", "ARM Cortex-A9", 11560, 3.7},                         // 41
    {{"iPad3,2"}, "iPad 3 (GSM)", "ARM Cortex-A9", 11560, 3.7},                          // 42
    {{"iPad3,3"}, "iPad 3 (CDMA)", "ARM Cortex-A9", 11560, 3.7},                         // 43
    {{}, "iPad 3 (GSM+CDMA)", nullptr, 0, 0.0},                                          // 44
    {{"iPad3,4"}, "iPad 4 (WiFi)", "Apple A6X", 11560, 3.7},                             // 45
    {{"iPad3,5"}, "iPad 4 (GSM)", "Apple A6X", 11560, 3.7},                              // 46
    {{"iPad3,6"}, "iPad 4 (CDMA)", "Apple A6X", 11560, 3.7},                             // 47
    {{}, "iPad 4 (GSM+CDMA)", nullptr, 0, 0.0},                                          // 48
    {{"iPad4,1"}, "iPad Air", "Apple A7", 8827, 3.73},                                   // 49
    {{"iPad4,2"}, "iPad Air (Cellular)", "Apple A7", 8827, 3.73},                        // 50
    {{"iPad5,3"}, "iPad Air 2 (WiFi)", "Apple A8X", 7340, 3.76},                         // 51
    {{"iPad5,4"}, "iPad Air 2 (Cellular)", "Apple A8X", 7340, 3.76},                     // 52
    {{"iPad6,3"}, "iPad Pro 9.7 inch(WiFi)", "Apple A9X", 7306, 3.82},                   // 53
    {{"iPad6,4"}, "iPad Pro 9.7 inch(Cellular)", "Apple A9X", 7306, 3.82},               // 54
    {{"iPad6,7"}, "iPad Pro 12.9 inch(WiFi)", "Apple A9X", 10307, 3.77},                 // 55
    {{"iPad6,8"}, "iPad Pro 12.9 inch(Cellular)", "Apple A9X", 10307, 3.77},             // 56
    {{}, nullptr, nullptr, 0, 0.0},                                                      // 57
    {{"iPad2,5"}, "iPad Mini (WiFi)", "ARM Cortex-A9", 4440, 3.72},                      // 58
    {{"iPad2,6"}, "iPad Mini (GSM)", "ARM Cortex-A9", 4440, 3.72},                       // 59
    {{"iPad2,7"}, "iPad Mini (CDMA)", "ARM Cortex-A9", 4440, 3.72},                      // 60
    {{}, nullptr, nullptr, 0, 0.0},                                                      // 61
    {{"iPad4,4"}, "iPad Mini 2", "Apple A7", 6471, 3.75},                                // 62
    {{"iPad4,5"}, "iPad Mini 2 (Cellular)", "Apple A7", 6471, 3.75},                     // 63
    {{"iPad4,7"}, "iPad Mini 3 (WiFi)", "Apple A7", 6471, 3.75},                         // 64
    {{"iPad4,8", "iPad4,9"}, "iPad Mini 3 (Cellular)", "Apple A7", 6471, 3.75},          // 65
    {{"iPad5,1"}, "iPad Mini 4 (WiFi)", "Apple A8", 5124, 3.82},                         // 66
    {{"iPad5,2"}, "iPad Mini 4 (Cellular)", "Apple A8", 5124, 3.82},                     // 67
    {{"iPad6,11"}, "iPad 5(WiFi)", nullptr, 8820, 3.73},                                 // 68
    {{"iPad6,12"}, "iPad 5(Cellular)", nullptr, 8820, 3.73},                             // 69
    {{"iPad7,1"}, "iPad Pro 12.9 inch(2nd generation)(WiFi)", "Apple A10X", 0, 0.0},     // 70
    {{"iPad7,2"}, "iPad Pro 12.9 inch(2nd generation)(Cellular)", "Apple A10X", 0, 0.0}, // 71
    {{"iPad7,3"}, "iPad Pro 10.5 inch(WiFi)", "Apple A10X", 8134, 3.77},                 // 72
    {{"iPad7,4"}, "iPad Pro 10.5 inch(Cellular)", "Apple A10X", 8134, 3.77},             // 73
    {{"AppleTV2,1"}, "appleTV2", nullptr, 0, 0.0},                                       // 74
    {{"AppleTV3,1", "AppleTV3,2"}, "appleTV3", nullptr, 0, 0.0},                         // 75
    {{"AppleTV5,3"}, "appleTV4", nullptr, 0, 0.0},                                       // 76
    {{"i386"}, "i386Simulator", nullptr, 0, 0.0},                                        // 77
    {{"x86_64"}, "x86_64Simulator", nullptr, 0, 0.0},                                    // 78
    {{}, "Unknown", "Unknown", 0, 0.0},                                                  // 79
}};

} // namespace

// An index past the table is turned into the last row, so the returned reference is valid for
// whatever number comes in: 80 gives row 79, and so does a negative number converted to unsigned.
// The rows are constants, so the reference may be kept.
const DeviceInfo::Model& DeviceInfo::model(std::uint64_t index) {
    return kModels[index < kModelCount ? index : kModelCount - 1];
}

DeviceInfo& DeviceInfo::shareManager() {
    // A function-local static is created once, thread-safely.
    static DeviceInfo shared = [] {
        // The row is set inside the initializer, so no caller can get the instance while it still
        // holds the default last row. The constructor is private, and the lambda may use it
        // because it stands inside a member function.
        DeviceInfo info;
        info.setIDevice(transformMachineToIdevice());
        return info;
    }();
    return shared;
}

std::uint64_t DeviceInfo::transformMachineToIdevice() {
    return transformMachineToIdevice(ui::Device::currentDevice().machine);
}

// Searches the table from the top and compares whole identifiers, never prefixes. "iPad2,4" sits
// in the second slot of row 40 and gives 40, while "iPhone3,2" is in no row and gives 79. The
// position in the table is the answer, so a row inserted in the middle would shift the number of
// each row after it, including the 77, 78 and 79 the header promises.
std::uint64_t DeviceInfo::transformMachineToIdevice(std::string_view machine) {
    for (std::uint64_t i = 0; i < kModelCount; ++i) {
        for (const char* id : kModels[i].machines) {
            // Unused slots are null: most rows fill one of the two, and some rows fill neither.
            // The null test has to come first, because comparing a string_view with a null pointer
            // is undefined.
            if (id && machine == id) return i;
        }
    }
    return kModelCount - 1;
}

// Nothing and "Unknown" are different answers. An identifier the table does not hold leads to row
// 79, whose name is the text "Unknown", whereas a row with a null name, such as 57, gives nothing.
// The test also keeps a null pointer away from the std::string constructor.
std::optional<std::string> DeviceInfo::getDeviceName() const {
    const char* name = model(m_iDevice).name;
    if (!name) return std::nullopt;
    return std::string(name);
}

// A row may have a name and still no processor: row 68 is "iPad 5(WiFi)" with a null processor, so
// this gives nothing while getDeviceName() gives a text.
std::optional<std::string> DeviceInfo::getCPUProcessor() const {
    const char* processor = model(m_iDevice).processor;
    if (!processor) return std::nullopt;
    return std::string(processor);
}

// In mAh, with 0 where the table has no figure. Capacity and voltage are filled in independently:
// row 9 has capacity 0 but 3.8 V, so a caller that computes with both must check both.
std::int64_t DeviceInfo::getBatteryCapacity() const {
    return model(m_iDevice).capacity;
}

double DeviceInfo::getBatterVolocity() const {
    return model(m_iDevice).voltage;
}

std::string DeviceInfo::getCurrentSystem() const {
    return ui::Device::currentDevice().systemVersion;
}

std::string DeviceInfo::getDeviceOtherName() const {
    return ui::Device::currentDevice().name;
}

// The bounds are in points and the scale is pixels per point, so the product is in pixels: 375 by
// 667 points at scale 2 gives 750 by 1334.
ui::Size DeviceInfo::getResolution() const {
    const ui::Screen& screen = ui::Screen::mainScreen();
    ui::Rect bounds = screen.bounds();
    return {bounds.size.width * screen.scale(), bounds.size.height * screen.scale()};
}

double DeviceInfo::getScreenLight() const {
    return ui::Screen::mainScreen().brightness();
}

// The value is passed on with the type it has in the Info.plist, not turned into text. The lookup
// reports a missing key as a null pointer, which becomes a null Value here, so callers test the
// Value and never see a pointer.
fnd::Value DeviceInfo::getCFBundleVersion() const {
    const fnd::Value* value = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    return value ? *value : fnd::Value();
}

fnd::Value DeviceInfo::getCFBundleShortVersionString() const {
    const fnd::Value* value = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    return value ? *value : fnd::Value();
}

// Neighbouring entries with the same interface name form a run, and the first entry stands for the
// run. With "lo" at A, "eth0" at B and "eth0:1" at C, all up, A and B are collected, C is passed
// over as a second "eth0", and the answer is B. The result therefore depends on the order of the
// list.
std::string DeviceInfo::chooseIPAddress(const std::vector<InterfaceAddress>& list) {
    std::vector<std::string> found;
    std::string lastName;
    for (const auto& entry : list) {
        // Cuts an alias down to its interface name. Without a colon, find() returns npos and
        // substr() keeps the whole name.
        std::string name = entry.name.substr(0, entry.name.find(':'));
        // Only the entry just before is compared, so a name that returns after another interface
        // starts a new run.
        if (name == lastName) continue;
        lastName = name;
        if (entry.up) found.push_back(entry.address);
    }
    return found.empty() ? std::string() : found.back();
}

// Copies the IPv4 entries, up or not, in the system's order and lets chooseIPAddress() pick one.
// If the system cannot give the list, the answer is the same empty string as for no address.
std::string DeviceInfo::getDeviceIPAddresses() const {
    struct ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) return {};
    std::vector<InterfaceAddress> list;
    for (struct ifaddrs* it = head; it; it = it->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before the
        // family is read. The cast to sockaddr_in below is valid only for AF_INET.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !it->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        list.push_back({it->ifa_name, (it->ifa_flags & IFF_UP) != 0, text});
    }
    // The list belongs to the caller of getifaddrs() and is freed here. By now the names and
    // addresses have been copied into strings, so nothing points into it any more.
    freeifaddrs(head);
    return chooseIPAddress(list);
}

// There are three outcomes: nothing for an empty name, an address, or the fixed message text. The
// message also comes back when the interface list cannot be read, so a filled result is not
// necessarily an address. Unlike getDeviceIPAddresses(), this compares the full name, so "eth0:1"
// is not found under "eth0", and it does not look at the up flag.
std::optional<std::string> DeviceInfo::ipAddressWithIfaName(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    struct ifaddrs* head = nullptr;
    std::optional<std::string> answer;
    if (getifaddrs(&head) == 0) {
        // The system lists an interface once for each of its addresses, so the loop goes on past
        // entries of other families and stops at the first one that yields text. Whether that is
        // IPv4 or IPv6 depends on the list order.
        for (struct ifaddrs* it = head; it && !answer; it = it->ifa_next) {
            if (!it->ifa_addr || !it->ifa_name || name != it->ifa_name) continue;
            // The IPv6 length is the larger of the two, so one buffer serves both families.
            char text[INET6_ADDRSTRLEN] = {};
            if (it->ifa_addr->sa_family == AF_INET6) {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
                if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) answer = std::string(text);
            } else if (it->ifa_addr->sa_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
                if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) answer = std::string(text);
            }
        }
        freeifaddrs(head);
    }
    if (!answer) return std::string("该设备不存在该ip地址");
    return answer;
}

std::optional<std::string> DeviceInfo::getMacAddress() const {
    return std::nullopt;
}

std::optional<std::string> DeviceInfo::getOperator() const {
    return std::nullopt;
}

// With getOperator() giving nothing, this gives "0".
std::string DeviceInfo::getOperatorNum() const {
    return operatorNumForName(getOperator());
}

// Looks for the distinguishing word anywhere in the name, so "中国移动" gives "1". The tests run in
// order and the first match wins. A name without these Chinese words, for example one in Latin
// letters, gives "0", just like no carrier at all.
std::string DeviceInfo::operatorNumForName(const std::optional<std::string>& carrier) {
    if (!carrier) return "0";
    if (carrier->find("移动") != std::string::npos) return "1";
    if (carrier->find("联通") != std::string::npos) return "2";
    if (carrier->find("电信") != std::string::npos) return "3";
    return "0";
}

} // namespace portico
