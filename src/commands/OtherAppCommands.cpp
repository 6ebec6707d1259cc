// Commands that open other applications: browsers, applications by URL scheme, and the payment
// apps' presence.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

namespace portico::commands {

namespace {

// The page's address, or the current window's when it sends none.
void awakeOtherWebview(BridgeCall& call) {
    const fnd::Value* url = fnd::find(call.body(), "webviewUrl");
    const bool given = url && url->is_string() && !url->get<std::string>().empty();
    call.container().openWithUrl(given ? url->get<std::string>() : call.container().currentUrl());
}

} // namespace

fnd::Status plugOtherApps(BridgeCommandTable& table) {
    return plugRows(
        table,
        {
            {"awakeOtherWebview", awakeOtherWebview},
            {"checkAppInstalled",
             [](BridgeCall& c) {
                 c.container().jsCanOpenAppWithURLScheme(textOf(c.body(), "urlScheme"), c.callbackMethod());
             }},
            {"openApp",
             [](BridgeCall& c) {
                 c.container().jsOpenAppWithURLScheme(textOf(c.body(), "urlScheme"), c.callbackMethod());
             }},
            {"checkWX", [](BridgeCall& c) { c.container().checkWX(c.callbackMethod()); }},
            {"checkZFB", [](BridgeCall& c) { c.container().checkZFB(c.callbackMethod()); }},
            {"openBrowser",
             [](BridgeCall& c) {
                 c.container().openUrl(textOf(c.body(), "url"), textOf(c.body(), "type"), c.callbackMethod());
             }},
        });
}

} // namespace portico::commands
