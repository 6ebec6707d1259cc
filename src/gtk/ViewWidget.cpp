#include "gtk/ViewWidget.h"

#include "gtk/DrawnTexture.h"
#include "platform/ui/Painter.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace {

struct ViewWidgetPrivate {
    std::weak_ptr<portico::ui::View> view;
    GtkWidget* native = nullptr; // first child, when the view is shown by a real widget
    // The view's own content as last drawn, and what it was drawn from. GTK snapshots a widget again
    // whenever anything below it changes (the page of a web view, at every frame); the content is
    // drawn anew only when the view has changed.
    bool contentDrawn = false;
    GskRenderNode* content = nullptr; // none when the view draws nothing of its own
    std::uint64_t contentGeneration = 0;
    bool contentWithNative = false;
    portico::gtk::DrawnForm contentForm;
    // The layer border, over the subviews (none without one), and what it was drawn from.
    bool borderDrawn = false;
    GskRenderNode* border = nullptr;
    std::uint64_t borderGeneration = 0;
    portico::gtk::DrawnForm borderForm;
};

void clearContent(ViewWidgetPrivate* priv) {
    priv->contentDrawn = false;
    g_clear_pointer(&priv->content, gsk_render_node_unref);
}

void clearBorder(ViewWidgetPrivate* priv) {
    priv->borderDrawn = false;
    g_clear_pointer(&priv->border, gsk_render_node_unref);
}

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
    clearContent(PORTICO_VIEW_WIDGET(object)->priv);
    clearBorder(PORTICO_VIEW_WIDGET(object)->priv);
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

// A view's transform as GSK's own 2D steps: translation, rotation, shear along x, scale. GTK's Cairo
// renderer draws only transforms it knows to be 2D (one given as a general matrix comes out as a
// pink box), and the GL renderer takes its cheaper 2D paths for them as well.
GskTransform* appendAffine(GskTransform* transform, const portico::ui::AffineTransform& t) {
    if (t.isIdentity()) return transform;
    graphene_point_t offset = GRAPHENE_POINT_INIT(static_cast<float>(t.tx), static_cast<float>(t.ty));
    transform = gsk_transform_translate(transform, &offset);
    if (t.b == 0 && t.c == 0)
        return gsk_transform_scale(transform, static_cast<float>(t.a), static_cast<float>(t.d));
    // [a c; b d] = rotation(atan2(b, a)) * shear(k / sy) * scale(sx, sy).
    const double sx = std::hypot(t.a, t.b);
    const double sy = sx == 0 ? 0 : (t.a * t.d - t.b * t.c) / sx;
    if (sy == 0) {
        // A view flattened to a line shows nothing; GSK keeps it as a plain matrix.
        graphene_matrix_t matrix;
        graphene_matrix_init_from_2d(&matrix, t.a, t.b, t.c, t.d, 0, 0);
        return gsk_transform_matrix(transform, &matrix);
    }
    const double k = (t.a * t.c + t.b * t.d) / sx;
    constexpr double kDegrees = 180 / G_PI;
    transform = gsk_transform_rotate(transform, static_cast<float>(std::atan2(t.b, t.a) * kDegrees));
    if (k != 0)
        transform = gsk_transform_skew(transform, static_cast<float>(std::atan(k / sy) * kDegrees), 0);
    return gsk_transform_scale(transform, static_cast<float>(sx), static_cast<float>(sy));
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
    transform = appendAffine(transform, view.transform());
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

// How far past its bounds a view's own content may draw: lines and borders stray by a fraction of a
// point.
portico::ui::EdgeInsets drawingOutsets(View&) {
    return {1, 1, 1, 1};
}

void roundedRectPath(cairo_t* cr, const portico::ui::Rect& r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -G_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, G_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, G_PI / 2, G_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const portico::ui::Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// A text field shown by a real entry: the entry draws the text and placeholder, so only the
// field's background and border style are drawn here (as the painter draws them; the layer border
// comes over the entry, as for every view).
void drawTextFieldFrame(cairo_t* cr, portico::ui::TextField& field) {
    using portico::ui::Color;
    using portico::ui::TextBorderStyle;
    const portico::ui::Rect b = field.bounds();
    if (!field.backgroundColor().isClear()) {
        setColor(cr, field.backgroundColor());
        roundedRectPath(cr, b, field.cornerRadius());
        cairo_fill(cr);
    }
    if (field.borderStyle == TextBorderStyle::RoundedRect) {
        setColor(cr, Color::whiteColor());
        roundedRectPath(cr, b, 5);
        cairo_fill(cr);
        setColor(cr, Color::white(0.8));
        cairo_set_line_width(cr, 0.5);
        roundedRectPath(cr, b.insetBy(0.25, 0.25), 5);
        cairo_stroke(cr);
    } else if (field.borderStyle == TextBorderStyle::Line || field.borderStyle == TextBorderStyle::Bezel) {
        setColor(cr, Color::white(0.6));
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, b.minX() + 0.5, b.minY() + 0.5, b.width() - 1, b.height() - 1);
        cairo_stroke(cr);
    }
}

// What `draw` draws in the view's bounds coordinates, on an area a little larger than the bounds for
// what may stray past them, as a node in the widget's coordinates; none when it draws nothing.
template <typename Draw> GskRenderNode* drawnViewNode(View& view, portico::gtk::DrawnForm form, Draw draw) {
    const portico::ui::Rect bounds = view.bounds();
    const portico::ui::EdgeInsets out = drawingOutsets(view);
    cairo_rectangle_t extents{-out.left, -out.top, bounds.width() + out.left + out.right,
                              bounds.height() + out.top + out.bottom};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(recording);
    cairo_translate(cr, -bounds.x(), -bounds.y());
    draw(cr);
    cairo_destroy(cr);
    GskRenderNode* node = portico::gtk::drawnNode(recording, form);
    cairo_surface_destroy(recording);
    return node;
}

// The layer border as the painter draws it.
GskRenderNode* borderNode(View& view, portico::gtk::DrawnForm form) {
    if (!portico::ui::Painter::hasBorder(view)) return nullptr;
    return drawnViewNode(view, form, [&](cairo_t* cr) { portico::ui::Painter::drawBorder(cr, view); });
}

// The border as last drawn, drawn anew only when the view has changed.
GskRenderNode* currentBorder(GtkWidget* widget, ViewWidgetPrivate* priv, View& view) {
    const std::uint64_t generation = view.displayGeneration();
    const portico::gtk::DrawnForm form = portico::gtk::drawnFormFor(widget);
    if (!priv->borderDrawn || priv->borderGeneration != generation || priv->borderForm != form) {
        clearBorder(priv);
        priv->border = borderNode(view, form);
        priv->borderDrawn = true;
        priv->borderGeneration = generation;
        priv->borderForm = form;
    }
    return priv->border;
}

// The layer shadow, drawn by GSK under the view's content.
void appendShadow(GtkSnapshot* snapshot, View& view) {
    if (view.shadowOpacity() <= 0 || view.shadowColor().isClear()) {
        return;
    }
    const portico::ui::Rect b = view.bounds();
    GskRoundedRect outline;
    graphene_rect_t rect =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(b.width()), static_cast<float>(b.height()));
    gsk_rounded_rect_init_from_rect(&outline, &rect, static_cast<float>(view.cornerRadius()));
    const portico::ui::Color& c = view.shadowColor();
    GdkRGBA color{static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                  static_cast<float>(c.alpha * std::clamp(view.shadowOpacity(), 0.0, 1.0))};
    gtk_snapshot_append_outset_shadow(
        snapshot, &outline, &color, static_cast<float>(view.shadowOffset().width),
        static_cast<float>(view.shadowOffset().height), 0, static_cast<float>(view.shadowRadius()));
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

// True when the view's bounds fall on whole device pixels of the window: there a colour node covers
// exactly the pixels the painter fills. A fractional edge (a half-point line) is left to the painter,
// whose partly covered pixels a colour node would not draw the same.
bool onWholePixels(GtkWidget* widget, const portico::ui::Rect& bounds) {
    auto* root = GTK_WIDGET(gtk_widget_get_root(widget));
    graphene_matrix_t toRoot;
    if (root == nullptr || !gtk_widget_compute_transform(widget, root, &toRoot) ||
        !graphene_matrix_is_2d(&toRoot))
        return false;
    double xx = 0, yx = 0, xy = 0, yy = 0, x0 = 0, y0 = 0;
    graphene_matrix_to_2d(&toRoot, &xx, &yx, &xy, &yy, &x0, &y0);
    const double scale = gtk_widget_get_scale_factor(widget);
    auto whole = [scale](double v) { return std::abs(v * scale - std::round(v * scale)) < 1e-3; };
    return xx == 1 && yy == 1 && yx == 0 && xy == 0 && whole(x0) && whole(y0) && whole(bounds.width()) &&
           whole(bounds.height());
}

// The view's own content in its bounds coordinates, on an area a little larger than the bounds for
// what may stray past them; drawn again only when the view changed since the last time. A view that
// draws nothing (a clear container) adds no node, so the window is not blended with empty layers.
// True when a subview covers the whole view with an opaque plain background on whole pixels: the
// view's own background is then never seen. The frame's stacked full-window containers each have
// one, and software GL would fill every one of them again at every frame of the page.
bool coveredByOpaqueSubview(GtkWidget* widget, const View& view) {
    const portico::ui::Rect bounds = view.bounds();
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        auto sub = viewOf(child);
        if (!sub || !gtk_widget_get_visible(child) || sub->alpha() < 1 || !sub->transform().isIdentity())
            continue;
        const auto color = portico::ui::Painter::plainBackground(*sub);
        const portico::ui::Rect frame = sub->frame();
        if (color && color->alpha >= 1 && frame.minX() <= bounds.minX() && frame.minY() <= bounds.minY() &&
            frame.maxX() >= bounds.maxX() && frame.maxY() >= bounds.maxY() &&
            onWholePixels(child, sub->bounds()))
            return true;
    }
    return false;
}

void appendContent(GtkSnapshot* snapshot, GtkWidget* widget, ViewWidgetPrivate* priv, View& view) {
    // A plain background is a colour node: GSK fills it directly, where a Cairo node of a
    // window-sized view would be drawn into a window-sized texture and kept.
    const auto color = portico::ui::Painter::plainBackground(view);
    if (color && onWholePixels(widget, view.bounds())) {
        clearContent(priv);
        if (coveredByOpaqueSubview(widget, view)) return;
        const portico::ui::Rect bounds = view.bounds();
        const GdkRGBA rgba{static_cast<float>(color->red), static_cast<float>(color->green),
                           static_cast<float>(color->blue), static_cast<float>(color->alpha)};
        const graphene_rect_t area =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));
        gtk_snapshot_append_color(snapshot, &rgba, &area);
        return;
    }
    const bool withNative = priv->native != nullptr;
    const std::uint64_t generation = view.displayGeneration();
    const portico::gtk::DrawnForm form = portico::gtk::drawnFormFor(widget);
    if (!priv->contentDrawn || priv->contentGeneration != generation ||
        priv->contentWithNative != withNative || priv->contentForm != form) {
        clearContent(priv);
        auto* field = dynamic_cast<portico::ui::TextField*>(&view);
        priv->content = drawnViewNode(view, form, [&](cairo_t* cr) {
            if (field != nullptr && withNative) {
                drawTextFieldFrame(cr, *field);
            } else {
                portico::ui::Painter::drawContent(cr, view);
            }
        });
        priv->contentDrawn = true;
        priv->contentGeneration = generation;
        priv->contentWithNative = withNative;
        priv->contentForm = form;
    }
    if (priv->content != nullptr) {
        gtk_snapshot_append_node(snapshot, priv->content);
    }
}

void viewWidgetSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = PORTICO_VIEW_WIDGET(widget);
    auto view = self->priv->view.lock();
    bool roundedClip = false;
    if (view) {
        const portico::ui::Rect bounds = view->bounds();
        if (!bounds.isEmpty()) {
            appendShadow(snapshot, *view);
            // A view that clips with rounded corners clips its content and subviews to them (the
            // widget's overflow setting clips to the plain rectangle).
            if (view->clipsToBounds() && view->cornerRadius() > 0) {
                GskRoundedRect clip;
                graphene_rect_t rect = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(bounds.width()),
                                                          static_cast<float>(bounds.height()));
                gsk_rounded_rect_init_from_rect(&clip, &rect, static_cast<float>(view->cornerRadius()));
                gtk_snapshot_push_rounded_clip(snapshot, &clip);
                roundedClip = true;
            }
            appendContent(snapshot, widget, self->priv, *view);
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        gtk_widget_snapshot_child(widget, child, snapshot);
    }
    if (roundedClip) {
        gtk_snapshot_pop(snapshot);
    }
    if (view && !view->bounds().isEmpty()) {
        if (GskRenderNode* border = currentBorder(widget, self->priv, *view))
            gtk_snapshot_append_node(snapshot, border);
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
    bool changed = false;
    // Drop the children that are no longer wanted here.
    GtkWidget* child = gtk_widget_get_first_child(viewWidget);
    while (child != nullptr) {
        GtkWidget* next = gtk_widget_get_next_sibling(child);
        if (child != self->priv->native &&
            std::find(children.begin(), children.end(), child) == children.end()) {
            gtk_widget_unparent(child);
            changed = true;
        }
        child = next;
    }
    // Put the wanted ones in order, taking them from another parent when they moved.
    GtkWidget* previous = self->priv->native;
    for (GtkWidget* wanted : children) {
        GtkWidget* parent = gtk_widget_get_parent(wanted);
        if (parent != viewWidget || gtk_widget_get_prev_sibling(wanted) != previous) {
            changed = true;
        }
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
    if (changed) {
        gtk_widget_queue_allocate(viewWidget);
    }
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
