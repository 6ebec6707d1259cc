// The command line of the `portico` program:
//
//   portico [--bundle DIR] [--home DIR] [--device iphone8|iphonex|ipad] [--screenshot FILE]
//           [--exit-after SECONDS] [--key-file FILE] [--push FILE] [--camera-file FILE]
//           [--sdk-script FILE] [URL...]
//
// --camera-file names a still image or a video that stands in for the camera; --sdk-script the
// outcomes of the social, one-key and store clients (sdk::SdkScript; else PORTICO_SDK_SCRIPT).
//
// Values only; any thread.
#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace portico {

enum class DeviceKind { iPhone8, iPhoneX, iPad };

struct LaunchOptions {
    std::filesystem::path bundle; // empty: the demo bundle of the build
    std::filesystem::path home;   // empty: the default application home
    DeviceKind device = DeviceKind::iPhone8;
    std::filesystem::path screenshot; // empty: no screenshot
    std::optional<double> exitAfter;  // seconds after which the program ends
    std::filesystem::path keyFile;    // empty: the key of the bundle's build configuration
    bool help = false;                // --help / -h: print the usage and stop
    std::filesystem::path push;       // a push payload (JSON) to deliver; empty: none
    std::vector<std::string> urls;    // addresses to open, as another program opens them in the app
    std::filesystem::path cameraFile; // a picture or video shown as the camera; empty: the camera
    std::filesystem::path sdkScript;  // the clients' scripted outcomes; empty: PORTICO_SDK_SCRIPT or none
};

inline constexpr const char* kPorticoUsage =
    "usage: portico [--bundle DIR] [--home DIR] [--device iphone8|iphonex|ipad]\n"
    "               [--screenshot FILE] [--exit-after SECONDS] [--key-file FILE]\n"
    "               [--push FILE] [--camera-file FILE] [--sdk-script FILE] [URL...]\n";

// Reads argv[1..argc). Both "--name value" and "--name=value" are accepted; an argument that starts
// with a URL scheme ("name:") is an address to open. An unknown option or other argument, a missing
// or empty value, an unknown device or an exit time that is not a positive number of seconds is an
// error whose message names the argument.
fnd::Result<LaunchOptions> parseCommandLine(int argc, const char* const* argv);

// "iphone8", "iphonex", "ipad".
const char* deviceName(DeviceKind device);

} // namespace portico
