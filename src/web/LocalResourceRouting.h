// The engine-wide switch that routes the web views' http and https subresource requests through the
// local resource replacement. The switch belongs to the whole engine, not to one web view; the
// engine that can route (the WebKitGTK engine, through its web process extension) listens for
// changes. Engines that cannot route ignore it, and only whole pages are replaced.
//
// Threads: main queue only.
#pragma once

#include <functional>

namespace portico::webview {
class WebView;
}

namespace portico {

class LocalResourceRouting {
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);
    // Called with the new state after each change (one listener: the engine's).
    static void setListener(std::function<void(bool)> listener);

    // Told of each window the web page container makes, before it loads anything, so that an engine
    // that routes can attach itself to the window's engine context.
    static void setWindowHook(std::function<void(webview::WebView&)> hook);
    static void windowCreated(webview::WebView& webView);
};

} // namespace portico
