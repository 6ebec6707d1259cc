// Waiting until a web view's widget shows the page its engine has drawn. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace portico::gtk {

// Runs `then` once the WebKitWebView widget shows the page as the engine draws it when the page is
// ready to be seen: first the page's fonts are in (text in a web font stays invisible until then) and
// it has drawn two frames since; then the engine's own picture of the visible page is taken until it
// shows something (a picture of one flat colour is a page not drawn yet, asked again a moment later)
// and holds still between two pictures; the wait ends at the first frame of the widget's window whose
// picture of the widget is that picture. A page that stays blank never ends it: the caller's time-out
// does. The wait ends without `then` when the widget leaves the screen, and nothing happens while it
// is not shown.
void whenPageHasDrawn(GtkWidget* webView, std::function<void()> then);

// Runs `then` once, when every one of the web views' widgets shows its drawn page (as above), or when
// `timeoutSeconds` have passed first: a page that stays blank, or a widget that leaves the screen,
// holds `then` back only that long. Without web views `then` runs at once.
void whenPagesHaveDrawn(const std::vector<GtkWidget*>& webViews, double timeoutSeconds,
                        std::function<void()> then);

} // namespace portico::gtk
