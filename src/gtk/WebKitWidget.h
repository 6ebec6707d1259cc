// The GTK side of a web view, for the window host. Main thread only.
//
// The widget belongs to the web view's engine and lives as long as the WebView. The host places it
// (gtk_fixed_put and friends) and keeps it in z-order; when the WebView goes away its engine removes
// the widget from whatever parent it has, so a host that keeps its own list must hold its own
// reference (g_object_ref) or forget the widget when the view leaves the tree.
#pragma once

#include <gtk/gtk.h>

namespace portico::webview {
class WebView;
}

namespace portico::gtk {

// The WebKitWebView widget that shows `webView`, or nullptr when its engine is not WebKitGTK's.
GtkWidget* webKitWidget(const webview::WebView& webView);

} // namespace portico::gtk
