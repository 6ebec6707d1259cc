#include "gtk/ViewWidget.h"

#include <algorithm>
#include <cmath>

namespace {

struct ViewWidgetPrivate {
    std::weak_ptr<portico::ui::View> view;
    GtkWidget* native = nullptr; // first child, when the view is shown by a real widget
};

} // namespace

extern "C" {

#define PORTICO_TYPE_VIEW_WIDGET (portico_view_widget_get_type())
G_DECLARE_FINAL_TYPE(PorticoViewWidget, portico_view_widget, PORTICO, VIEW_WIDGET, GtkWidget)

struct _PorticoViewWidget {
    GtkWidget parent_instance;
    ViewWidgetPrivate* priv;
};

G_DEFINE_TYPE(PorticoViewWidget, portico_view_widget, GTK_TYPE_WIDGET)

} // extern "C"

namespace {

using portico::ui::View;

std::shared_ptr<View> viewOf(GtkWidget* widget) {
    if (widget == nullptr || !PORTICO_IS_VIEW_WIDGET(widget)) {
        return nullptr;
    }
    return PORTICO_VIEW_WIDGET(widget)->priv->view.lock();
}

// The real widget belongs to its view's engine, which may take it away at any time; a weak pointer
// forgets it when it goes, and it is unparented only while it is still our child.
void forgetNative(GtkWidget* viewWidget) {
    auto* priv = PORTICO_VIEW_WIDGET(viewWidget)->priv;
    if (priv->native == nullptr) {
        return;
    }
    GtkWidget* native = priv->native;
    g_object_remove_weak_pointer(G_OBJECT(native), reinterpret_cast<gpointer*>(&priv->native));
    priv->native = nullptr;
    if (gtk_widget_get_parent(native) == viewWidget) {
        gtk_widget_unparent(native);
    }
}

void viewWidgetDispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    forgetNative(widget);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        gtk_widget_unparent(child);
    }
    G_OBJECT_CLASS(portico_view_widget_parent_class)->dispose(object);
}

void viewWidgetFinalize(GObject* object) {
    delete PORTICO_VIEW_WIDGET(object)->priv;
    G_OBJECT_CLASS(portico_view_widget_parent_class)->finalize(object);
}

// A view widget asks for no space of its own: the host sizes it from the view's frame.
void viewWidgetMeasure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline,
                       int* naturalBaseline) {
    *minimum = 0;
    *natural = 0;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

int pixels(double points) {
    return std::max(0, static_cast<int>(std::ceil(points - 1e-6)));
}

// Places a child at its view's frame: translate to the centre (in the parent's bounds
// coordinates), apply the view's transform, translate back by half the bounds size.
void allocateChildView(GtkWidget* child, const View& parent, const View& view) {
    const portico::ui::Rect bounds = view.bounds();
    const portico::ui::Point center = view.center();
    const portico::ui::Rect parentBounds = parent.bounds();
    GskTransform* transform = nullptr;
    graphene_point_t origin = GRAPHENE_POINT_INIT(static_cast<float>(center.x - parentBounds.x()),
                                                  static_cast<float>(center.y - parentBounds.y()));
    transform = gsk_transform_translate(transform, &origin);
    const portico::ui::AffineTransform& t = view.transform();
    if (!t.isIdentity()) {
        graphene_matrix_t matrix;
        graphene_matrix_init_from_2d(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
        transform = gsk_transform_matrix(transform, &matrix);
    }
    graphene_point_t half = GRAPHENE_POINT_INIT(static_cast<float>(-bounds.width() / 2),
                                                static_cast<float>(-bounds.height() / 2));
    transform = gsk_transform_translate(transform, &half);
    int minWidth = 0;
    int minHeight = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);
    gtk_widget_allocate(child, std::max(minWidth, pixels(bounds.width())),
                        std::max(minHeight, pixels(bounds.height())), -1, transform);
}

void viewWidgetSizeAllocate(GtkWidget* widget, int width, int height, int) {
    auto* self = PORTICO_VIEW_WIDGET(widget);
    auto view = self->priv->view.lock();
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_should_layout(child)) {
            continue;
        }
        if (child == self->priv->native) {
            int minWidth = 0;
            int minHeight = 0;
            gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
            gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);
            gtk_widget_allocate(child, std::max(width, minWidth), std::max(height, minHeight), -1, nullptr);
            continue;
        }
        auto childView = viewOf(child);
        if (view && childView) {
            allocateChildView(child, *view, *childView);
        } else {
            int minWidth = 0;
            int minHeight = 0;
            gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
            gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);
            gtk_widget_allocate(child, minWidth, minHeight, -1, nullptr);
        }
    }
}

void drawOwnContent(cairo_t* cr, const View& view) {
    const portico::ui::Color& c = view.backgroundColor();
    if (c.isClear()) {
        return;
    }
    const portico::ui::Rect b = view.bounds();
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_fill(cr);
}

// GTK picks the widget under the pointer as the view tree's hit test would: a view takes points
// inside its bounds (its subviews may take points outside it).
gboolean viewWidgetContains(GtkWidget* widget, double x, double y) {
    auto view = viewOf(widget);
    if (!view) {
        return FALSE;
    }
    const portico::ui::Rect bounds = view->bounds();
    return view->pointInside({bounds.x() + x, bounds.y() + y}) ? TRUE : FALSE;
}

void viewWidgetSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = PORTICO_VIEW_WIDGET(widget);
    if (auto view = self->priv->view.lock()) {
        // The view's own content, in its bounds coordinates. Shadows and borders may reach past the
        // bounds, so the drawing area is the bounds grown by what the painter may use.
        const portico::ui::Rect area = view->bounds();
        if (!area.isEmpty()) {
            const portico::ui::Rect bounds = view->bounds();
            graphene_rect_t rect = GRAPHENE_RECT_INIT(
                static_cast<float>(area.x() - bounds.x()), static_cast<float>(area.y() - bounds.y()),
                static_cast<float>(area.width()), static_cast<float>(area.height()));
            cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &rect);
            cairo_translate(cr, -bounds.x(), -bounds.y());
            drawOwnContent(cr, *view);
            cairo_destroy(cr);
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        gtk_widget_snapshot_child(widget, child, snapshot);
    }
}

} // namespace

extern "C" {

static void portico_view_widget_class_init(PorticoViewWidgetClass* klass) {
    GObjectClass* objectClass = G_OBJECT_CLASS(klass);
    objectClass->dispose = viewWidgetDispose;
    objectClass->finalize = viewWidgetFinalize;
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = viewWidgetMeasure;
    widgetClass->size_allocate = viewWidgetSizeAllocate;
    widgetClass->snapshot = viewWidgetSnapshot;
    widgetClass->contains = viewWidgetContains;
}

static void portico_view_widget_init(PorticoViewWidget* self) {
    self->priv = new ViewWidgetPrivate();
}

} // extern "C"

namespace portico::gtk {

GtkWidget* viewWidgetNew(const std::shared_ptr<ui::View>& view) {
    auto* widget = static_cast<PorticoViewWidget*>(g_object_new(PORTICO_TYPE_VIEW_WIDGET, nullptr));
    widget->priv->view = view;
    viewWidgetUpdate(GTK_WIDGET(widget));
    return GTK_WIDGET(widget);
}

bool isViewWidget(GtkWidget* widget) {
    return widget != nullptr && PORTICO_IS_VIEW_WIDGET(widget);
}

std::shared_ptr<ui::View> viewWidgetView(GtkWidget* widget) {
    return viewOf(widget);
}

void viewWidgetSetNativeChild(GtkWidget* viewWidget, GtkWidget* native) {
    auto* self = PORTICO_VIEW_WIDGET(viewWidget);
    if (self->priv->native == native && (native == nullptr || gtk_widget_get_parent(native) == viewWidget)) {
        return;
    }
    forgetNative(viewWidget);
    if (native != nullptr) {
        if (GtkWidget* oldParent = gtk_widget_get_parent(native)) {
            if (isViewWidget(oldParent) && PORTICO_VIEW_WIDGET(oldParent)->priv->native == native) {
                forgetNative(oldParent);
            } else {
                gtk_widget_unparent(native);
            }
        }
        gtk_widget_insert_after(native, viewWidget, nullptr);
        self->priv->native = native;
        g_object_add_weak_pointer(G_OBJECT(native), reinterpret_cast<gpointer*>(&self->priv->native));
    }
    gtk_widget_queue_allocate(viewWidget);
}

GtkWidget* viewWidgetNativeChild(GtkWidget* viewWidget) {
    return PORTICO_VIEW_WIDGET(viewWidget)->priv->native;
}

void viewWidgetSetChildren(GtkWidget* viewWidget, const std::vector<GtkWidget*>& children) {
    auto* self = PORTICO_VIEW_WIDGET(viewWidget);
    // Drop the children that are no longer wanted here.
    GtkWidget* child = gtk_widget_get_first_child(viewWidget);
    while (child != nullptr) {
        GtkWidget* next = gtk_widget_get_next_sibling(child);
        if (child != self->priv->native &&
            std::find(children.begin(), children.end(), child) == children.end()) {
            gtk_widget_unparent(child);
        }
        child = next;
    }
    // Put the wanted ones in order, taking them from another parent when they moved.
    GtkWidget* previous = self->priv->native;
    for (GtkWidget* wanted : children) {
        GtkWidget* parent = gtk_widget_get_parent(wanted);
        if (parent != viewWidget) {
            if (parent != nullptr) {
                g_object_ref(wanted);
                gtk_widget_unparent(wanted);
                gtk_widget_insert_after(wanted, viewWidget, previous);
                g_object_unref(wanted);
            } else {
                gtk_widget_insert_after(wanted, viewWidget, previous);
            }
        } else if (gtk_widget_get_prev_sibling(wanted) != previous) {
            gtk_widget_insert_after(wanted, viewWidget, previous);
        }
        previous = wanted;
    }
    gtk_widget_queue_allocate(viewWidget);
}

void viewWidgetUpdate(GtkWidget* viewWidget) {
    auto view = viewOf(viewWidget);
    if (!view) {
        gtk_widget_set_visible(viewWidget, false);
        return;
    }
    gtk_widget_set_visible(viewWidget, !view->isHidden());
    gtk_widget_set_opacity(viewWidget, std::clamp(view->alpha(), 0.0, 1.0));
    gtk_widget_set_overflow(viewWidget, view->clipsToBounds() ? GTK_OVERFLOW_HIDDEN : GTK_OVERFLOW_VISIBLE);
    // A view that takes no touches hides its whole subtree from the pointer, as in hit testing.
    gtk_widget_set_can_target(viewWidget, view->isUserInteractionEnabled() && view->alpha() >= 0.01);
    gtk_widget_queue_allocate(viewWidget);
    gtk_widget_queue_draw(viewWidget);
}

} // namespace portico::gtk
