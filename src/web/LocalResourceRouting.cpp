/*
 * Fills the engine's routing state from the switch, the settings and the bundle's map, and pushes
 * a whole new state when the switch changes or a window is created.
 */
#include "web/LocalResourceRouting.h"

#include "platform/foundation/Bundle.h"
#include "platform/webview/ResourceRouting.h"
#include "settings/CustomerSitePolicy.h"
#include "settings/SettingsReaders.h"
#include "web/LocalResource.h"

namespace portico {

namespace {

bool g_enabled = false;

// The state the engine routes by: on only while the switch and "isReadResource" are on.
webview::ResourceRoutingState currentState() {
    webview::ResourceRoutingState state;
    state.enabled = g_enabled && settingOn("isReadResource");
    // A disabled state goes out without hosts or routes, which also spares reading the map file.
    if (!state.enabled) return state;
    state.hosts = CustomerSitePolicy::current()->hosts();
    if (auto map = LocalResourceMap::read(fnd::Bundle::main()))
        state.routes = map->routes(fnd::Bundle::main());
    return state;
}

} // namespace

bool LocalResourceRouting::isEnabled() {
    return g_enabled;
}

void LocalResourceRouting::setEnabled(bool enabled) {
    if (g_enabled == enabled) return;
    // Must be stored before currentState() runs, because that reads it.
    g_enabled = enabled;
    webview::ResourceRouting::setState(currentState());
}

void LocalResourceRouting::windowCreated(webview::WebView& webView) {
    webview::ResourceRouting::setState(currentState());
    webview::ResourceRouting::windowCreated(webView);
}

} // namespace portico
