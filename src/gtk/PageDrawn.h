// Waiting until a web view's widget shows the page its engine has drawn. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace portico::gtk {

// Runs `then` once the WebKitWebView widget shows a drawn page: its picture in the window is more than
// one flat colour, or the engine's own picture of the page is one flat colour as well. The engine
// hands its frames to the widget some time after the page has loaded, and until then the widget shows
// nothing or only its background. Checked after each frame of the widget's window; nothing happens
// while the widget is not shown.
void whenPageHasDrawn(GtkWidget* webView, std::function<void()> then);

} // namespace portico::gtk
