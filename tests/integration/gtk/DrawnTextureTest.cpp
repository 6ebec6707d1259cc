// What a view draws reaches GTK as a texture, or, for a window drawn by GTK's Cairo renderer, as a
// Cairo node holding the same rastered picture: both show the same pixels.
#include "gtk/DrawnTexture.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace portico::gtk {
namespace {

// The node drawn by GTK's Cairo renderer into a picture of the area, as bytes.
std::vector<guchar> pixelsOf(GskRenderNode* node, const graphene_rect_t& area) {
    GskRenderer* renderer = gsk_cairo_renderer_new();
    if (!gsk_renderer_realize(renderer, nullptr, nullptr)) return {};
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
    gsk_renderer_unrealize(renderer);
    g_object_unref(renderer);
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    std::vector<guchar> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gdk_texture_download(texture, bytes.data(), static_cast<gsize>(width) * 4);
    g_object_unref(texture);
    return bytes;
}

TEST(DrawnTextureTest, ATextureAndAPictureForCairoShowTheSamePixels) {
    cairo_rectangle_t extents{-1, -1, 122, 62};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(recording);
    cairo_set_source_rgba(cr, 0.9, 0.1, 0.1, 1);
    cairo_rectangle(cr, 10.5, 5.25, 60, 30);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0.8, 0.5);
    cairo_arc(cr, 80, 30, 25, 0, 2 * G_PI);
    cairo_fill(cr);
    cairo_destroy(cr);

    for (int scale : {1, 2}) {
        GskRenderNode* texture = drawnNode(recording, {scale, true});
        GskRenderNode* picture = drawnNode(recording, {scale, false});
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(gsk_render_node_get_node_type(texture), GSK_TEXTURE_NODE) << scale;
        EXPECT_EQ(gsk_render_node_get_node_type(picture), GSK_CAIRO_NODE) << scale;
        graphene_rect_t textureBounds, pictureBounds;
        gsk_render_node_get_bounds(texture, &textureBounds);
        gsk_render_node_get_bounds(picture, &pictureBounds);
        EXPECT_TRUE(graphene_rect_equal(&textureBounds, &pictureBounds)) << scale;
        const graphene_rect_t area = GRAPHENE_RECT_INIT(-1, -1, 122, 62);
        const std::vector<guchar> byTexture = pixelsOf(texture, area);
        ASSERT_FALSE(byTexture.empty());
        EXPECT_EQ(byTexture, pixelsOf(picture, area)) << scale;
        gsk_render_node_unref(texture);
        gsk_render_node_unref(picture);
    }
    // A drawing that inks nothing gives no node in either form.
    cairo_surface_t* empty = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    EXPECT_EQ(drawnNode(empty, {1, true}), nullptr);
    EXPECT_EQ(drawnNode(empty, {1, false}), nullptr);
    cairo_surface_destroy(empty);
    cairo_surface_destroy(recording);
}

} // namespace
} // namespace portico::gtk
