// The container's side of local resource replacement: the map and the routing switch.
#include "settings/SettingsReaders.h"
#include "web/LocalResource.h"
#include "web/LocalResourceRouting.h"
#include "web/PWKWebView.h"

namespace portico {

std::optional<LocalResourceMap> PWKWebView::readFile() const {
    if (!settingOn("isReadResource")) return std::nullopt;
    return LocalResourceMap::read(fnd::Bundle::main());
}

// Acts only on a change: a repeated "on" or "off" matches neither branch. While isReadResource is
// off neither direction runs, so routing that is already on stays on.
void PWKWebView::openAndCloseWKRegisterSchemeWithSwitch(bool on) {
    if (!settingOn("isReadResource")) return;
    if (on && !isWKRegisterScheme)
        wkRegisterScheme();
    else if (!on && isWKRegisterScheme)
        wkUNRegisterScheme();
}

// Flag and routing switch change together, because the flag is what lets a repeated request be
// skipped.
void PWKWebView::wkRegisterScheme() {
    isWKRegisterScheme = true;
    LocalResourceRouting::setEnabled(true);
}

void PWKWebView::wkUNRegisterScheme() {
    isWKRegisterScheme = false;
    LocalResourceRouting::setEnabled(false);
}

} // namespace portico
