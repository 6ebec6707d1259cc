/*
 * Starts programs and opens addresses through GLib and GIO, turning their results into plain
 * booleans. Callers reach it through one process-wide holder, which is given makeDesktopLauncher
 * as its default and can have another launcher put in its place.
 */
#include "platform/device/Launcher.h"

#include "platform/foundation/Installed.h"

#include <gio/gio.h>
#include <glib.h>

namespace portico::device {

namespace {

class DesktopLauncher : public Launcher {
public:
    bool spawn(const std::vector<std::string>& argv) override {
        if (argv.empty() || argv.front().empty()) return false;
        std::vector<gchar*> args;
        args.reserve(argv.size() + 1);
        // args only borrows the strings of argv, which outlive the call. GLib takes the list as
        // non-const pointers and finds its end by the closing nullptr.
        for (const auto& arg : argv)
            args.push_back(const_cast<gchar*>(arg.c_str()));
        args.push_back(nullptr);
        GError* error = nullptr;
        // No shell: the program gets exactly these arguments. Its output stays with ours, and the
        // child is reaped by GLib.
        gboolean ok = g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                    nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }

    bool openDefault(const std::string& uri) override {
        if (uri.empty()) return false;
        GError* error = nullptr;
        gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }

    bool hasDefaultHandler(const std::string& scheme) override {
        if (scheme.empty()) return false;
        // Only looks the handler up and launches nothing. The reference it returns is the
        // caller's, so it is released before answering.
        GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.c_str());
        if (!handler) return false;
        g_object_unref(handler);
        return true;
    }

    bool programExists(const std::string& name) override {
        // A name with a slash would be checked as a path instead of being looked up on PATH, so
        // "/bin/sh" gives false even where that file exists.
        if (name.empty() || name.find('/') != std::string::npos) return false;
        gchar* path = g_find_program_in_path(name.c_str());
        bool found = path != nullptr;
        g_free(path);
        return found;
    }
};

fnd::Installed<Launcher>& installed() {
    // Never destroyed: screens that go at exit still reach it.
    static auto* launcher = new fnd::Installed<Launcher>(&makeDesktopLauncher);
    return *launcher;
}

} // namespace

std::unique_ptr<Launcher> makeDesktopLauncher() {
    return std::make_unique<DesktopLauncher>();
}

Launcher& Launcher::shared() {
    return installed().get();
}

// Ownership passes both ways: the holder takes the new launcher and the caller gets the previous
// one.
std::unique_ptr<Launcher> Launcher::install(std::unique_ptr<Launcher> launcher) {
    return installed().install(std::move(launcher));
}

} // namespace portico::device
