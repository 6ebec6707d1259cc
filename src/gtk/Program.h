// The `portico` program on GTK: sets up the platform (GTK, the GLib scheduler, the WebKitGTK engine
// and its local-resource routing, the bundle, the app home, the screen, the desktop services), hands
// the window to the application's launch function, and runs the GLib main loop until the application
// terminates. With a screenshot file the window is written as a PNG once the first page has finished
// loading and has drawn, and the program ends; exitAfter ends it after that many seconds (with status 1
// when a screenshot was asked for and not written). The process umask becomes 077 first, so that every
// file the program and its web processes create is readable by the user alone.
//
// One program runs per data folder (gtk/ProgramInstance): a later `portico` on the same folder hands
// its addresses and push payload to the running one (which opens the addresses through the
// application's incoming-URL handling and gives the payload to deliverPush, with its window brought
// to the front) and ends with status 0; the first one handles its own after the launch.
//
// Main thread only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portico::gtk {

struct ProgramOptions {
    std::string argv0;                // for finding the demo bundle when /proc is not there
    std::filesystem::path bundle;     // empty: the demo bundle of the build
    std::filesystem::path home;       // empty: the default application home
    std::string device = "iphone8";   // the screen preset
    std::filesystem::path screenshot; // empty: no screenshot
    std::optional<double> exitAfter;  // seconds after which the program ends
    std::vector<std::string> urls;    // addresses another program opens in the app
    std::optional<std::string> push;  // a push payload (the text of the payload file)
    std::function<void(const std::string& payload)> deliverPush;
    std::filesystem::path cameraFile; // a picture or video standing in for the camera; empty: none
};

// A desktop notification from the running program (nothing without a session bus).
void showDesktopNotification(const std::string& title, const std::string& body);

// Builds the application's screens in the window; a failure stops the program with its message.
using LaunchFunction = std::function<fnd::Status(const std::shared_ptr<ui::Window>& window)>;

// The program's exit status.
int runProgram(const ProgramOptions& options, const LaunchFunction& launch);

} // namespace portico::gtk
