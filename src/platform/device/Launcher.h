// Starting other programs: a program by argument vector (never through a shell), an address with
// the desktop's default handler, and whether a program is installed.
//
// Launcher::shared() is the installed launcher (the desktop one unless a test installs a fake).
// Any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace portico::device {

class Launcher {
public:
    virtual ~Launcher() = default;

    static Launcher& shared();
    // Replaces the installed launcher; returns the previous one (nullptr for the built-in default).
    static std::unique_ptr<Launcher> install(std::unique_ptr<Launcher> launcher);

    // Starts argv[0] (looked up on PATH) with the other elements as its arguments, detached.
    // False when argv is empty or the program could not be started.
    virtual bool spawn(const std::vector<std::string>& argv) = 0;
    // Hands a URI to the desktop's default handler for its scheme. False when there is none or it
    // failed to start. The one place that asks the desktop to open an address (the application's
    // URL opener, DesktopUrlOpener, comes here too).
    virtual bool openDefault(const std::string& uri) = 0;
    // True when the desktop has a default handler for the (lower-case) scheme.
    virtual bool hasDefaultHandler(const std::string& scheme) = 0;
    // True when a program of this name is found on PATH.
    virtual bool programExists(const std::string& name) = 0;
};

// The desktop implementation (GLib process spawning and GIO default handlers).
std::unique_ptr<Launcher> makeDesktopLauncher();

} // namespace portico::device
