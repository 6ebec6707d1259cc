// Builds the application's screens in its window once the platform is set up (bundle, home, screen,
// scheduler and web engine installed by the program). Main queue only.
#pragma once

#include "app/CommandLine.h"
#include "platform/foundation/Result.h"
#include "platform/ui/Window.h"

#include <memory>

namespace portico {

// Takes the settings key file of the command line, plugs the bridge's command handlers, and runs the
// start-up, which installs the root controller of the window and shows it. A failure (a handler
// that does not fit the command table) stops the start-up before any screen is built.
fnd::Status launchApplication(const LaunchOptions& options, const std::shared_ptr<ui::Window>& window);

} // namespace portico
