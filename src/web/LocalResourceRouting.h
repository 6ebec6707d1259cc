// The web container's side of the engine-wide routing of subresource requests to local resources:
// the switch that the container turns on and off, and the routing state it fills from the switch, the
// settings' "isReadResource", the customer's hosts and the bundle's replacement map
// (webview::ResourceRouting holds that state for the engine).
//
// Threads: main queue only.
#pragma once

namespace portico::webview {
class WebView;
}

namespace portico {

class LocalResourceRouting {
public:
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // Called for each window the web page container makes, before it loads anything: refreshes the
    // routing state and lets the engine attach itself to the window.
    static void windowCreated(webview::WebView& webView);
};

} // namespace portico
