// The engine-wide switch that routes the web views' http and https subresource requests through the
// local resource replacement. The switch belongs to the whole engine, not to one web view; the
// engine that can route (the WebKitGTK engine, through its web process extension) listens for
// changes. Engines that cannot route ignore it, and only whole pages are replaced.
//
// Threads: main queue only.
#pragma once

#include <functional>

namespace portico {

class LocalResourceRouting {
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);
    // Called with the new state after each change (one listener: the engine's).
    static void setListener(std::function<void(bool)> listener);
};

} // namespace portico
