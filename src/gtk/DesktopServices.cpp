#include "gtk/DesktopServices.h"

#include "platform/device/DesktopUrlOpener.h"
#include "platform/ui/Application.h"

#include <memory>

namespace portico::gtk {

void installDesktopServices(std::function<void(int)> quit) {
    auto& application = ui::Application::sharedApplication();
    application.setUrlOpener(std::make_shared<device::DesktopUrlOpener>());
    application.setTerminator(std::move(quit));
}

} // namespace portico::gtk
