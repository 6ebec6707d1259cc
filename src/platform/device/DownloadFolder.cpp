/*
 * Works out the folder anew at each call: a set override first, then the desktop's setting, then a
 * folder under the home directory.
 */
#include "platform/device/DownloadFolder.h"

#include <glib.h>
#include <sys/stat.h>

#include <mutex>

namespace portico::device {

namespace {
std::mutex g_mutex;
std::string g_folder;
} // namespace

std::string downloadFolder() {
    std::string folder;
    {
        // Held only for the copy, so the folder is created outside the lock.
        std::lock_guard lock(g_mutex);
        folder = g_folder;
    }
    if (folder.empty()) {
        const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        folder = xdg ? xdg : std::string(g_get_home_dir()) + "/Downloads";
    }
    g_mkdir_with_parents(folder.c_str(), 0700);
    return folder;
}

void setDownloadFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_folder = folder;
}

} // namespace portico::device
