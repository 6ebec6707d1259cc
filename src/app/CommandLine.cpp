/*
 * Turns the argument vector into LaunchOptions in one pass from left to right, or stops at the
 * first argument it cannot accept and returns an error. Each argument is tested as help, then as
 * an address, then as an option with a value. The small readers return nothing on bad text and
 * leave the wording of the error to the parser. Paths are only stored, not looked up on disk.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace portico {

namespace {

fnd::Error usageError(std::string message) {
    return fnd::Error{"CommandLine", 1, std::move(message)};
}

// Compares with deviceName, so the spelling lives in one place; the match is exact, and "iPad" is
// refused.
std::optional<DeviceKind> deviceFromName(std::string_view name) {
    for (DeviceKind kind : {DeviceKind::iPhone8, DeviceKind::iPhoneX, DeviceKind::iPad}) {
        if (name == deviceName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<double> positiveSeconds(std::string_view text) {
    double seconds = 0;
    // The number must fill the whole text: "5s" stops before the end and is refused. "inf" does
    // parse, which is why the finite test is needed.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

// "scheme:..." with a scheme as URLs have it: a letter, then letters, digits, "+", "-" or ".".
bool hasUrlScheme(std::string_view text) {
    const auto colon = text.find(':');
    // text[0] is read only after a colon was found, so the text is not empty there. The cast
    // matters because isalpha is undefined for negative char values.
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

} // namespace

const char* deviceName(DeviceKind device) {
    switch (device) {
    case DeviceKind::iPhone8:
        return "iphone8";
    case DeviceKind::iPhoneX:
        return "iphonex";
    case DeviceKind::iPad:
        return "ipad";
    }
    return "iphone8";
}

fnd::Result<LaunchOptions> parseCommandLine(int argc, const char* const* argv) {
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            // Reading goes on after help, so a later bad argument still gives an error.
            options.help = true;
            continue;
        }
        if (hasUrlScheme(arg)) {
            options.urls.emplace_back(arg);
            continue;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first "=": "--home=a=b" gives the name "--home" and the value "a=b".
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        static constexpr std::string_view kKnown[] = {"--bundle",     "--home",        "--device",
                                                      "--screenshot", "--exit-after",  "--key-file",
                                                      "--push",       "--camera-file", "--sdk-script"};
        bool known = false;
        for (std::string_view k : kKnown) {
            known = known || name == k;
        }
        if (!known) {
            return usageError("unknown argument \"" + std::string(arg) + "\"");
        }
        if (!value) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                return usageError(std::string(name) + " needs a value");
            }
            // The next argument is consumed here whatever it looks like, so a value such as
            // "C:/home" is not taken for an address.
            value = argv[++i];
        }
        if (value->empty()) {
            return usageError(std::string(name) + " needs a value");
        }
        if (name == "--bundle") {
            options.bundle = std::filesystem::path(*value);
        } else if (name == "--home") {
            options.home = std::filesystem::path(*value);
        } else if (name == "--device") {
            auto device = deviceFromName(*value);
            if (!device) {
                return usageError("unknown device \"" + std::string(*value) +
                                  "\" (iphone8, iphonex or ipad)");
            }
            options.device = *device;
        } else if (name == "--screenshot") {
            options.screenshot = std::filesystem::path(*value);
        } else if (name == "--exit-after") {
            auto seconds = positiveSeconds(*value);
            if (!seconds) {
                return usageError("--exit-after needs a positive number of seconds, not \"" +
                                  std::string(*value) + "\"");
            }
            options.exitAfter = seconds;
        } else if (name == "--push") {
            options.push = std::filesystem::path(*value);
        } else if (name == "--camera-file") {
            options.cameraFile = std::filesystem::path(*value);
        } else if (name == "--sdk-script") {
            options.sdkScript = std::filesystem::path(*value);
        } else {
            // Only "--key-file" is left at this point. A name added to kKnown needs its own branch
            // above, or its value ends up as the key file.
            options.keyFile = std::filesystem::path(*value);
        }
    }
    return options;
}

} // namespace portico
