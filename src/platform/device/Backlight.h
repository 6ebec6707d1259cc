// The screen's brightness on a desktop: the first backlight device under /sys/class/backlight, in
// the order firmware, platform, raw, read there (brightness over max_brightness) and set through
// systemd-logind (the session's SetBrightness, which needs no privilege). When logind refuses, the
// value is kept as a model value from then on. Without a backlight, no backend is installed and the
// screen keeps its own model value.
//
// Threads: main queue only.
#pragma once

#include "platform/ui/Screen.h"

#include <memory>
#include <optional>
#include <string>

namespace portico::device {

struct BacklightDevice {
    std::string name; // the folder under the class folder
    std::string path;
    long maxBrightness = 0;
};

// The device to use under a class folder: by type (firmware, platform, raw), then by name.
std::optional<BacklightDevice> chooseBacklight(const std::string& classFolder);

// A brightness backend for the chosen device, talking to logind on the bus at `systemBusAddress`
// ("" for the system bus); nullptr when the folder has no usable device.
std::shared_ptr<ui::Screen::BrightnessBackend>
makeBacklight(const std::string& classFolder = "/sys/class/backlight",
              const std::string& systemBusAddress = {});

// Installs the desktop's backlight into the screen, when there is one.
void installBacklight(ui::Screen& screen);

} // namespace portico::device
