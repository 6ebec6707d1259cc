/*
 * Hands the state of the resource routing to the web processes of each engine context.
 * installLocalResourceRouting stores the extension folder, then registers attach for new web views
 * and routingChanged for later changes; attach reads the folder, so it has to be set first. attach
 * prepares a context once and lists it, and routingChanged walks that list. The state travels as
 * initialisation data to processes that have yet to start and as a message to those already
 * running.
 */
#include "gtk/ResourceExtension.h"

#include "gtk/WebKitWidget.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/webview/ResourceRouting.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace portico::gtk {

namespace {

constexpr const char* kMarker = "portico-resource-routing";

std::string& extensionDirectory() {
    static std::string dir;
    return dir;
}

// Never destroyed: a context can end while the program exits (the process pool is a static too), and
// its weak reference then still removes it from this list.
std::vector<WebKitWebContext*>& contexts() {
    static auto* list = new std::vector<WebKitWebContext*>();
    return *list;
}

// "(bas a(ss))": routing on, the customer's hosts, the routes of the map.
GVariant* encode(const webview::ResourceRoutingState& state) {
    GVariantBuilder hosts;
    g_variant_builder_init(&hosts, G_VARIANT_TYPE("as"));
    GVariantBuilder routes;
    g_variant_builder_init(&routes, G_VARIANT_TYPE("a(ss)"));
    for (const auto& host : state.hosts)
        g_variant_builder_add(&hosts, "s", host.c_str());
    for (const auto& [pattern, target] : state.routes)
        g_variant_builder_add(&routes, "(ss)", pattern.c_str(), target.c_str());
    // The two builders go in by address: g_variant_new ends them and takes their contents, so they
    // need no clearing. A list without entries becomes an empty array, since both builders were
    // given their full type.
    return g_variant_new("(basa(ss))", state.enabled ? TRUE : FALSE, &hosts, &routes);
}

GVariant* routingState() {
    return encode(webview::ResourceRouting::state());
}

void onInitializeExtensions(WebKitWebContext* context, gpointer) {
    webkit_web_context_set_web_process_extensions_initialization_user_data(context, routingState());
}

// Runs while the context is being disposed of, so the pointer is only compared with the list's
// entries and never used as an object.
void contextGone(gpointer, GObject* context) {
    auto& list = contexts();
    list.erase(std::remove(list.begin(), list.end(), reinterpret_cast<WebKitWebContext*>(context)),
               list.end());
}

void attach(webview::WebView& webView) {
    GtkWidget* widget = webKitWidget(webView);
    if (!widget) return;
    WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(widget));
    // Web views can share a context. The marker keeps a second view from connecting the signal
    // again and listing the context twice.
    if (!context || g_object_get_data(G_OBJECT(context), kMarker)) return;
    g_object_set_data(G_OBJECT(context), kMarker, GINT_TO_POINTER(1));
    webkit_web_context_set_web_process_extensions_directory(context, extensionDirectory().c_str());
    webkit_web_context_set_web_process_extensions_initialization_user_data(context, routingState());
    g_signal_connect(context, "initialize-web-process-extensions", G_CALLBACK(onInitializeExtensions),
                     nullptr);
    // Pages of the customer's https site load the replacement files without mixed-content warnings.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, webview::kLocalResourceScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, webview::kLocalResourceScheme);
    contexts().push_back(context);
    // The list holds plain pointers and keeps no context alive; this weak reference takes the
    // entry out before it would dangle.
    g_object_weak_ref(G_OBJECT(context), contextGone, nullptr);
}

void routingChanged(const webview::ResourceRoutingState&) {
    for (WebKitWebContext* context : contexts()) {
        webkit_web_context_set_web_process_extensions_initialization_user_data(context, routingState());
        webkit_web_context_send_message_to_all_extensions(
            context, webkit_user_message_new("portico-routing", routingState()));
    }
}

} // namespace

std::string defaultWebExtensionsDirectory() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "web-extensions";
    // For /opt/app/bin/program this tries /opt/app/bin/web-extensions, then
    // /opt/app/web-extensions, and stops there. When neither exists, the path beside the program
    // is returned anyway, so the caller has to check it.
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        auto candidate = dir / "web-extensions";
        if (fnd::isDirectory(candidate.string())) return candidate.string();
        if (dir == exe.parent_path().parent_path() || dir == dir.root_path()) break;
    }
    return (exe.parent_path() / "web-extensions").string();
}

void installLocalResourceRouting(std::string directory) {
    extensionDirectory() = directory.empty() ? defaultWebExtensionsDirectory() : std::move(directory);
    if (!fnd::isDirectory(extensionDirectory()))
        log::warn("gtk", "no web process extensions folder; only whole pages are replaced");
    webview::ResourceRouting::setWindowHook(attach);
    webview::ResourceRouting::setListener(routingChanged);
}

} // namespace portico::gtk
