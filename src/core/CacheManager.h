// The size of the application's cache and its cleaning: everything under the app home's Library
// and tmp folders except the kept folders ("Cookies", "Preferences", "Application Support",
// "Keychain", where this platform keeps the keychain, and the web engine's "WebKit" and
// "Caches/WebKit", which the engine empties itself: see CacheCleaning.h).
//
// Only folders inside the app home are measured or cleaned; symbolic links are never followed
// (a link is measured and removed as the link itself). Any thread; synchronous.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace portico {

class CacheManager {
public:
    CacheManager() = delete;

    // Megabytes under Library and tmp.
    static float sizeOfAllCache();
    // Megabytes under the folder, the kept folders excluded; 0 when it does not exist or lies
    // outside the app home.
    static float folderSizeAtPath(const std::string& folderPath);
    // The size of the item itself in bytes (a link: the link's own size); 0 when missing.
    static std::int64_t fileSizeAtPath(const std::string& path);
    // A byte count in the largest unit, "%4.2f %@": 1536 → "1.50 K", 1024 → "1024.00 B".
    static std::string transformedValue(const fnd::Value& value);
    // Cleans Library, then tmp.
    static void cleanCache();
    // Removes everything under the folder except the kept folders; nothing outside the app home.
    static void cleanPathFile(const std::string& folderPath);
};

} // namespace portico
