// The liveness configuration screen: seven action toggles, an order toggle, the number of actions and
// a close button, all writing into the shared LivingConfigModel, which every opening starts afresh.
// Main queue only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <array>

namespace portico {

class LivingConfigViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    std::string typeName() const override { return "LivingConfigViewController"; }

    std::shared_ptr<ui::TextField> numTextField;
    std::array<std::shared_ptr<ui::Button>, 7> actionButtons; // by action code
    std::shared_ptr<ui::Button> orderButton;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // Toggles the action's button and adds its code to the model's list or removes it.
    void toggleAction(int code);
    void isByOrderAction(ui::Button& button);
    void textFieldDidEndEditing(ui::TextField& field) override;
    void closeAction();
};

} // namespace portico
