// The desktop's side of ui::Application: URLs go to the desktop opener (device::DesktopUrlOpener),
// and termination ends the program through a function the program gives. Main thread only.
#pragma once

#include <functional>

namespace portico::gtk {

// Installs the URL opener and a terminator that calls quit(code) (the program ends its main loop).
void installDesktopServices(std::function<void(int)> quit);

} // namespace portico::gtk
