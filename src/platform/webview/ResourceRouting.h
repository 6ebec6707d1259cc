// The engine-wide routing of the web views' http and https subresource requests to local resources.
// The routing belongs to the whole engine, not to one web view: the web container fills one plain
// state (from the settings and the bundle's replacement map); an engine that can route (the WebKitGTK
// engine, through its web process extension) encodes it for its web processes and listens for
// changes. Engines that cannot route ignore it, and only whole pages are replaced.
//
// Threads: main queue only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace portico::webview {

class WebView;

// The scheme under which the application serves its bundle resources to pages.
inline constexpr const char* kLocalResourceScheme = "portico-resource";

struct ResourceRoutingState {
    bool enabled = false;
    std::vector<std::string> hosts;                          // the customer's hosts (lower case)
    std::vector<std::pair<std::string, std::string>> routes; // address pattern → local address

    bool operator==(const ResourceRoutingState&) const = default;
};

class ResourceRouting {
public:
    static const ResourceRoutingState& state();
    // Replaces the state; the listener hears of it when it differs from the one before.
    static void setState(ResourceRoutingState state);
    // One listener: the engine's.
    static void setListener(std::function<void(const ResourceRoutingState&)> listener);

    // Told of each window the web container makes, before it loads anything, so that an engine that
    // routes can attach itself to the window's engine context.
    static void setWindowHook(std::function<void(WebView&)> hook);
    static void windowCreated(WebView& webView);
};

} // namespace portico::webview
