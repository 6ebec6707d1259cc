// A light GTK widget that shows one ui::View: it draws the view's own content (background, border,
// text, image) with the ui Painter and places the widgets of its subviews by their frames (centre,
// bounds and transform), in z-order. A view that the host shows as a real widget (a web view, a text
// field) has that widget as its first child, filling the view. Main thread only.
#pragma once

#include "platform/ui/View.h"

#include <gtk/gtk.h>

#include <memory>

namespace portico::gtk {

// A new floating widget for the view; it holds the view weakly.
GtkWidget* viewWidgetNew(const std::shared_ptr<ui::View>& view);
bool isViewWidget(GtkWidget* widget);
// The view shown by a view widget (nullptr when it is gone or the widget is not a view widget).
std::shared_ptr<ui::View> viewWidgetView(GtkWidget* widget);

// The real widget of a native view (first child, filling the view); nullptr removes it.
void viewWidgetSetNativeChild(GtkWidget* viewWidget, GtkWidget* native);
GtkWidget* viewWidgetNativeChild(GtkWidget* viewWidget);

// Puts the view widgets of the subviews in this order after the native child, adding, moving and
// removing children as needed (a removed child is unparented; the caller keeps its own reference).
void viewWidgetSetChildren(GtkWidget* viewWidget, const std::vector<GtkWidget*>& children);

// Reads the view's visibility, opacity and clipping again and queues a new layout and drawing.
void viewWidgetUpdate(GtkWidget* viewWidget);

} // namespace portico::gtk
