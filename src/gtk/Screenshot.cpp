#include "gtk/Screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <unistd.h>

namespace portico::gtk {

namespace {

fnd::Error screenshotError(std::string message) {
    return fnd::Error{"Screenshot", 1, std::move(message)};
}

} // namespace

fnd::Status saveWindowScreenshot(GtkWindow* window, const std::filesystem::path& file) {
    if (window == nullptr || !gtk_widget_get_realized(GTK_WIDGET(window))) {
        return screenshotError("the window is not shown");
    }
    GtkWidget* widget = GTK_WIDGET(window);
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) {
        return screenshotError("the window has no size");
    }
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    if (renderer == nullptr) {
        return screenshotError("the window has no renderer");
    }

    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width, height);
    g_autoptr(GskRenderNode) node = gtk_snapshot_free_to_node(snapshot);
    if (node == nullptr) {
        return screenshotError("the window drew nothing");
    }
    graphene_rect_t viewport =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    g_autoptr(GdkTexture) texture = gsk_renderer_render_texture(renderer, node, &viewport);
    if (texture == nullptr) {
        return screenshotError("the window could not be rendered");
    }

    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(getpid());
    if (!gdk_texture_save_to_png(texture, temporary.c_str())) {
        std::remove(temporary.c_str());
        return screenshotError("cannot write " + file.string());
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return screenshotError("cannot write " + file.string());
    }
    return fnd::Ok{};
}

} // namespace portico::gtk
