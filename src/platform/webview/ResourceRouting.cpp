/*
 * Keeps the state, one listener and one window hook in a single static; each setter replaces the
 * previous value, and an unset callback is skipped.
 */
#include "platform/webview/ResourceRouting.h"

namespace portico::webview {

namespace {
struct Routing {
    ResourceRoutingState state;
    std::function<void(const ResourceRoutingState&)> listener;
    std::function<void(WebView&)> windowHook;
};
Routing& routing() {
    static Routing r;
    return r;
}
} // namespace

const ResourceRoutingState& ResourceRouting::state() {
    return routing().state;
}

void ResourceRouting::setState(ResourceRoutingState state) {
    if (state == routing().state) return;
    routing().state = std::move(state);
    // The new state is already stored, so state() agrees with the argument during the call.
    if (routing().listener) routing().listener(routing().state);
}

// Installing a listener does not call it; read an earlier state through state().
void ResourceRouting::setListener(std::function<void(const ResourceRoutingState&)> listener) {
    routing().listener = std::move(listener);
}

void ResourceRouting::setWindowHook(std::function<void(WebView&)> hook) {
    routing().windowHook = std::move(hook);
}

void ResourceRouting::windowCreated(WebView& webView) {
    if (routing().windowHook) routing().windowHook(webView);
}

} // namespace portico::webview
