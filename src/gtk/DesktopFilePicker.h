// The desktop's file chooser (GtkFileChooserNative: the portal's dialog where one runs) behind
// device::FilePicker. Main thread only.
#pragma once

namespace portico::gtk {

// Installs the native file chooser, over the program's first window when it has one.
void installDesktopFilePicker();

} // namespace portico::gtk
