/*
 * Works out where the app keeps its files and makes those folders as they are asked for. The named
 * folders of the app go through folder(), which builds on home(); pictures() stands apart from the
 * app home. Overrides and the remembered default sit in one mutex-guarded state, and the lock is
 * released before a folder is created. A folder that cannot be made is logged and its path
 * returned all the same, so callers meet the failure when they use the path.
 */
#include "platform/foundation/Paths.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

#include <glib.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace portico::fnd {

namespace {

struct HomeState {
    std::mutex mutex;
    std::optional<std::string> home;
    std::optional<std::string> pictures;
};

HomeState& homeState() {
    static HomeState state;
    return state;
}

std::string defaultHome() {
    std::string data;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored: "data" falls through to the HOME branch,
    // "/data" is used.
    if (xdg && xdg[0] == '/') {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        data = joinPath(home && home[0] ? home : g_get_home_dir(), ".local/share");
    }
    return joinPath(joinPath(data, "portico"), Paths::appIdentifier());
}

} // namespace

std::string Paths::appIdentifier() {
    auto id = safeBaseName(Bundle::main().bundleIdentifier());
    // An identifier that safeBaseName() refuses or would alter is not used in its altered form;
    // the fixed name replaces it whole.
    if (!id || *id != Bundle::main().bundleIdentifier()) return "portico";
    return *id;
}

std::string Paths::home() {
    auto& state = homeState();
    std::string home;
    {
        std::lock_guard lock(state.mutex);
        // The default is worked out once and kept, so later changes to the environment have no
        // effect until resetHome().
        if (!state.home) state.home = defaultHome();
        home = *state.home;
    }
    auto made = ensureDirectory(home, 0700);
    if (!made) log::error("paths", made.error().message);
    return home;
}

std::string Paths::folder(const std::string& relative) {
    std::string path = joinPath(home(), relative);
    auto made = ensureDirectory(path, 0700);
    if (!made) log::error("paths", made.error().message);
    return path;
}

std::string Paths::documents() {
    return folder("Documents");
}
std::string Paths::library() {
    return folder("Library");
}
std::string Paths::caches() {
    return folder("Library/Caches");
}
std::string Paths::preferences() {
    return folder("Library/Preferences");
}
std::string Paths::cookies() {
    return folder("Library/Cookies");
}
std::string Paths::tmp() {
    return folder("tmp");
}

void Paths::setHome(const std::string& dir) {
    auto& state = homeState();
    std::lock_guard lock(state.mutex);
    state.home = dir;
}

std::string Paths::pictures() {
    std::string dir;
    {
        auto& state = homeState();
        std::lock_guard lock(state.mutex);
        if (state.pictures) dir = *state.pictures;
    }
    // An override set to the empty string counts as no override. GLib gives null when the user has
    // no pictures folder configured, hence the second fallback.
    if (dir.empty()) {
        const char* special = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
        dir = special ? special : std::string(g_get_home_dir()) + "/Pictures";
    }
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        log::warn("paths", "the pictures folder cannot be made");
    return dir;
}

void Paths::setPictures(const std::string& dir) {
    auto& state = homeState();
    std::lock_guard lock(state.mutex);
    state.pictures = dir;
}

void Paths::resetPictures() {
    auto& state = homeState();
    std::lock_guard lock(state.mutex);
    state.pictures.reset();
}

void Paths::resetHome() {
    auto& state = homeState();
    std::lock_guard lock(state.mutex);
    state.home.reset();
}

} // namespace portico::fnd
