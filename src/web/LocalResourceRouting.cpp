#include "web/LocalResourceRouting.h"

namespace portico {

namespace {
struct RoutingState {
    bool enabled = false;
    std::function<void(bool)> listener;
    std::function<void(webview::WebView&)> windowHook;
};
RoutingState& state() {
    static RoutingState s;
    return s;
}
} // namespace

bool LocalResourceRouting::isEnabled() {
    return state().enabled;
}

void LocalResourceRouting::setEnabled(bool enabled) {
    if (state().enabled == enabled) return;
    state().enabled = enabled;
    if (state().listener) state().listener(enabled);
}

void LocalResourceRouting::setListener(std::function<void(bool)> listener) {
    state().listener = std::move(listener);
}

void LocalResourceRouting::setWindowHook(std::function<void(webview::WebView&)> hook) {
    state().windowHook = std::move(hook);
}

void LocalResourceRouting::windowCreated(webview::WebView& webView) {
    if (state().windowHook) state().windowHook(webView);
}

} // namespace portico
