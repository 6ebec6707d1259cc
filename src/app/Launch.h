// Builds the application's screens in its window once the platform is set up (bundle, home,
// screen, scheduler and web engine installed by the program). Main queue only.
#pragma once

#include "app/CommandLine.h"
#include "platform/ui/Window.h"

#include <memory>

namespace portico {

// Installs the root controller of the window and shows it.
void launchApplication(const LaunchOptions& options, const std::shared_ptr<ui::Window>& window);

} // namespace portico
