#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"

namespace portico {

void launchApplication(const LaunchOptions& options, const std::shared_ptr<ui::Window>& window) {
    (void)options;
    // The host's window becomes the delegate's window; the start-up builds the root container, the
    // side menu and the main page in it and makes it key and visible.
    auto& delegate = AppDelegate::shareInstance();
    delegate.window = window;
    delegate.application(ui::Application::sharedApplication(), fnd::Value::object());
}

} // namespace portico
