// A PNG of a GTK window as it shows on screen, web content included. Main thread only.
#pragma once

#include "platform/foundation/Result.h"

#include <gtk/gtk.h>

#include <filesystem>

namespace portico::gtk {

// Renders the window's widget tree with the window's own renderer and writes it as a PNG. The file
// is written beside its final name and renamed into place, so a failed write leaves no partial
// file. The window must be realized and have a size.
fnd::Status saveWindowScreenshot(GtkWindow* window, const std::filesystem::path& file);

} // namespace portico::gtk
