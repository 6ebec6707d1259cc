/*
 * Rasters a Cairo recording into device pixels and wraps the result in a GSK render node.
 * drawnFormFor reads the scale and the renderer kind from a widget, and drawnNode takes that form,
 * measures the ink and picks the way out: a node that replays the recording when the picture is
 * too large, a Cairo node that composites the raster, or a texture node. The node's area stays in
 * the recording's coordinates whichever way is taken.
 */
#include "gtk/DrawnTexture.h"

#include <cmath>

namespace portico::gtk {

namespace {

// GL textures are limited in size; a larger drawing goes to GTK as a Cairo node, as before.
constexpr int kMaxTextureSide = 4096;

GskRenderNode* cairoNode(cairo_surface_t* recording, const graphene_rect_t& area) {
    GtkSnapshot* snapshot = gtk_snapshot_new();
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &area);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return gtk_snapshot_free_to_node(snapshot);
}

// The rastered picture as a Cairo node of GTK's Cairo renderer: one composite of the picture.
GskRenderNode* pictureNode(cairo_surface_t* raster, const graphene_rect_t& area, int scale) {
    GskRenderNode* node = gsk_cairo_node_new(&area);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    // Puts pixel (0,0) of the raster at the area's origin and undoes the device scale: at scale 2,
    // 200 pixels cover 100 units.
    cairo_translate(cr, area.origin.x, area.origin.y);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, raster, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return node;
}

} // namespace

DrawnForm drawnFormFor(GtkWidget* widget) {
    // A widget that is not in a window yet has no native, hence no renderer, and gets the texture
    // form.
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
    return {std::max(gtk_widget_get_scale_factor(widget), 1),
            !(renderer != nullptr && GSK_IS_CAIRO_RENDERER(renderer))};
}

GskRenderNode* drawnNode(cairo_surface_t* recording, DrawnForm form) {
    double x = 0, y = 0, width = 0, height = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
    if (width <= 0 || height <= 0) return nullptr;
    const int scale = std::max(form.scale, 1);
    // Whole device pixels around the ink, so that the texture is drawn one to one.
    const int left = static_cast<int>(std::floor(x * scale));
    const int top = static_cast<int>(std::floor(y * scale));
    // The far edge is rounded, not the width. With x = 10.25, width = 5 and scale 2, left is 20,
    // the far edge is ceil(30.5) = 31 and pixelsWide is 11, so the area runs from 10 to 15.5.
    const int pixelsWide = static_cast<int>(std::ceil((x + width) * scale)) - left;
    const int pixelsHigh = static_cast<int>(std::ceil((y + height) * scale)) - top;
    const graphene_rect_t area =
        GRAPHENE_RECT_INIT(static_cast<float>(left) / static_cast<float>(scale),
                           static_cast<float>(top) / static_cast<float>(scale),
                           static_cast<float>(pixelsWide) / static_cast<float>(scale),
                           static_cast<float>(pixelsHigh) / static_cast<float>(scale));
    if (pixelsWide > kMaxTextureSide || pixelsHigh > kMaxTextureSide) return cairoNode(recording, area);

    cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh);
    cairo_t* cr = cairo_create(raster);
    // Translate comes before scale because left and top are already device pixels; the other way
    // round they would be scaled twice.
    cairo_translate(cr, -left, -top);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(raster);
    // Cairo calls do nothing on a surface in an error state, so a failed allocation above is
    // caught here too.
    if (cairo_surface_status(raster) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(raster);
        return nullptr;
    }
    if (!form.asTexture) {
        GskRenderNode* node = pictureNode(raster, area, scale);
        cairo_surface_destroy(raster);
        return node;
    }
    // The bytes stay with the surface; the texture holds the surface until it goes.
    const int stride = cairo_image_surface_get_stride(raster);
    GBytes* bytes = g_bytes_new_with_free_func(
        cairo_image_surface_get_data(raster), static_cast<gsize>(stride) * static_cast<gsize>(pixelsHigh),
        reinterpret_cast<GDestroyNotify>(cairo_surface_destroy), raster);
    GdkTexture* texture =
        gdk_memory_texture_new(pixelsWide, pixelsHigh, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
    // The texture keeps its own reference to the bytes, and the node one to the texture.
    g_bytes_unref(bytes);
    GskRenderNode* node = gsk_texture_node_new(texture, &area);
    g_object_unref(texture);
    return node;
}

} // namespace portico::gtk
