// Which of GTK's renderers draws the windows: Cairo where OpenGL draws on the processor, unless the
// user named one. The suite's own windows keep the renderer GTK chose first (GTK reads the choice
// once per process); the program's windows under Xvfb are drawn with Cairo (PorticoAppTest's
// screenshot), and a tree of views draws the same with both (WindowHostTest).
#include "gtk/WindowRenderer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace portico::gtk {
namespace {

TEST(WindowRendererTest, DriversThatDrawOnTheProcessorAreKnownByName) {
    const std::vector<std::pair<std::string, bool>> drivers = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1050/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& [name, software] : drivers)
        EXPECT_EQ(isSoftwareGlRenderer(name), software) << name;
}

TEST(WindowRendererTest, ARendererTheUserNamedIsKept) {
    g_setenv("GSK_RENDERER", "gl", TRUE);
    EXPECT_EQ(chooseWindowRenderer(gdk_display_get_default()), "");
    EXPECT_STREQ(g_getenv("GSK_RENDERER"), "gl");
    g_unsetenv("GSK_RENDERER");
}

} // namespace
} // namespace portico::gtk
