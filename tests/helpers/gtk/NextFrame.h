// Waiting for a GTK window to lay out and paint what changed. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace portico::testing {

// Asks the window for a frame and returns once it has been painted (false after 3 s without one).
bool waitForNextFrame(GtkWindow* window);

} // namespace portico::testing
