// Which of GTK's renderers draws the program's windows. Main thread only.
//
// GTK draws a window with OpenGL by default. Where OpenGL runs on the processor (Mesa's llvmpipe,
// softpipe or swrast: a display without a GPU, a virtual machine, a remote desktop), that driver
// reports no buffer age, so GTK's GL renderer repaints the whole window at every frame and shades
// every layer of it in software: each step of the progress bar or each new title costs a full
// window (about three quarters of the UI process's processor time while pages load). GTK's Cairo
// renderer repaints only the changed region of each frame; there the windows are drawn with it.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace portico::gtk {

// True for the GL_RENDERER text of an OpenGL driver that draws on the processor.
bool isSoftwareGlRenderer(std::string_view glRenderer);

// Picks the Cairo renderer for every window of this process when the display's OpenGL draws in
// software; does nothing when GSK_RENDERER is set (the user's choice) or the display has no
// OpenGL. GTK reads the choice when it makes its first renderer, so this runs before any
// window is shown; the environment is left as it was, so programs started later choose for
// themselves. Returns the name of the software GL driver that made the choice, or "".
std::string chooseWindowRenderer(GdkDisplay* display);

} // namespace portico::gtk
