#include "gtk/WindowRenderer.h"

#include "platform/foundation/Log.h"

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace portico::gtk {

namespace {

// Mesa's software drivers, as they name themselves in GL_RENDERER.
constexpr std::array kSoftwareGlDrivers{std::string_view("llvmpipe"), std::string_view("softpipe"),
                                        std::string_view("swrast"), std::string_view("Software Rasterizer")};

// The GL_RENDERER text of the display's OpenGL, or "" without one.
std::string glRendererOf(GdkDisplay* display) {
    GError* error = nullptr;
    GdkGLContext* context = gdk_display_create_gl_context(display, &error);
    if (context == nullptr || !gdk_gl_context_realize(context, &error)) {
        g_clear_error(&error);
        g_clear_object(&context);
        return {};
    }
    gdk_gl_context_make_current(context);
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = text != nullptr ? text : "";
    gdk_gl_context_clear_current();
    g_object_unref(context);
    return name;
}

// GTK keeps the renderer it read from GSK_RENDERER at its first renderer: one made and dropped
// here fixes the choice for the windows to come.
void makeFirstRenderer(GdkDisplay* display) {
    GdkSurface* surface = gdk_surface_new_toplevel(display);
    if (GskRenderer* renderer = gsk_renderer_new_for_surface(surface)) {
        gsk_renderer_unrealize(renderer);
        g_object_unref(renderer);
    }
    gdk_surface_destroy(surface);
}

} // namespace

bool isSoftwareGlRenderer(std::string_view glRenderer) {
    for (std::string_view driver : kSoftwareGlDrivers)
        if (glRenderer.find(driver) != std::string_view::npos) return true;
    return false;
}

std::string chooseWindowRenderer(GdkDisplay* display) {
    if (display == nullptr || g_getenv("GSK_RENDERER") != nullptr) return {};
    std::string driver = glRendererOf(display);
    if (!isSoftwareGlRenderer(driver)) return {};
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    makeFirstRenderer(display);
    g_unsetenv("GSK_RENDERER");
    log::info("program", "OpenGL draws in software here (" + driver + "): windows are drawn with Cairo");
    return driver;
}

} // namespace portico::gtk
