// The desktop's clipboard (GDK) behind device::Clipboard. Main thread only.
#pragma once

#include "platform/device/Clipboard.h"

#include <memory>

namespace portico::gtk {

// Installs the default display's clipboard; nothing when there is no display.
void installDesktopClipboard();

} // namespace portico::gtk
