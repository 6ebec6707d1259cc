/*
 * Presents a one-button alert from the key window's top view controller; the result tells whether
 * there was one to present from.
 */
#include "core/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace portico {

bool showAlertView(const std::string& title, const std::string& message, const std::string& button) {
    auto key = ui::Application::sharedApplication().keyWindow();
    auto presenter = key ? key->topViewController() : nullptr;
    if (!presenter) {
        log::info("alert", "no screen to show the alert \"" + title + "\" on");
        return false;
    }
    auto alert = ui::AlertController::create(title, message);
    alert->addAction(ui::AlertAction::create(button, ui::AlertActionStyle::Default));
    presenter->presentViewController(alert, ui::Animated::Yes);
    // True means the alert was handed over for presenting, not that the user has closed it.
    return true;
}

} // namespace portico
