/*
 * Puts the foundation's process-wide objects back to a starting state and moves the app home to a
 * path not yet used in this process. The first call makes one scratch folder; later calls reuse it
 * and only take the next number under it. If that folder can't be made, the home goes back to its
 * default through Paths::resetHome().
 */
#include "platform/foundation/testing/Reset.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace portico::fnd::testing {

namespace {

std::string& scratchRoot() {
    static std::string root;
    return root;
}

void removeScratch() {
    std::error_code ignored;
    if (!scratchRoot().empty()) std::filesystem::remove_all(scratchRoot(), ignored);
}

// A new empty folder for each reset, all under one folder of this process.
std::string freshHome() {
    static std::mutex mutex;
    static unsigned counter = 0;
    std::lock_guard lock(mutex);
    if (scratchRoot().empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "portico-test-XXXXXX").string();
        // mkdtemp() fills in the X's in place; on failure scratchRoot() stays empty, so the next
        // call tries again.
        if (!::mkdtemp(pattern.data())) return {};
        scratchRoot() = pattern;
        // Registered after the string in scratchRoot() was built, so at exit the handler runs
        // before that string is destroyed.
        std::atexit(removeScratch);
    }
    return joinPath(scratchRoot(), "home-" + std::to_string(++counter));
}

} // namespace

void reset() {
    UserDefaults::resetStandardUserDefaults();
    NotificationCenter::resetDefaultCenter();
    Keychain::setShared(nullptr);
    Bundle::resetMain();
    Paths::resetPictures();
    std::string home = freshHome();
    if (home.empty())
        Paths::resetHome();
    else
        Paths::setHome(home);
}

} // namespace portico::fnd::testing
