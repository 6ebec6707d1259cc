/*
 * Picks the controller that can present a closed feature's alert and shows the alert there, with a
 * single button and no action behind it.
 */
#include "bridge/GateAlert.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace portico {

std::shared_ptr<ui::ViewController> alertPresenter(const ui::View& over, AlertForm form) {
    // A container outside any window gets no presenter for form A; the key window is not tried
    // instead. Form B ignores `over` altogether.
    if (form == AlertForm::A) {
        if (auto w = over.window()) return w->rootViewController();
    } else if (auto key = ui::Application::sharedApplication().keyWindow()) {
        return key->topViewController();
    }
    return nullptr;
}

void showGateAlert(const ui::View& over, AlertForm form, const std::string& message) {
    auto alert = ui::AlertController::create("提示", message);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default));
    auto presenter = alertPresenter(over, form);
    // Without a presenter the alert is dropped, not queued, so the user sees nothing and only the
    // log tells.
    if (!presenter) {
        log::info("bridge", "a closed feature's alert has no screen to show on");
        return;
    }
    presenter->presentViewController(alert, ui::Animated::Yes);
}

} // namespace portico
