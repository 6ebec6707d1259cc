#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "app/Seams.h"
#include "bridge/BridgeCommandTable.h"
#include "commands/PlugCommands.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "settings/GetPlist.h"

#include <filesystem>
#include <system_error>

namespace portico {

fnd::Status launchApplication(const LaunchOptions& options, const std::shared_ptr<ui::Window>& window) {
    if (!options.keyFile.empty()) {
        std::error_code ec;
        GetPlist::setKeyFile(std::filesystem::absolute(options.keyFile, ec).string());
    }
    if (auto plugged = plugCommands(BridgeCommandTable::shareInstance()); !plugged.ok()) return plugged;
    // The host's window becomes the delegate's window; the start-up builds the root container, the
    // side menu and the main page in it and makes it key and visible.
    auto& delegate = AppDelegate::shareInstance();
    delegate.window = window;
    delegate.application(ui::Application::sharedApplication(), fnd::Value::object());
    // Every seam the start-up plugs is filled, or the program stops naming the one that is not.
    return checkSeams();
}

} // namespace portico
