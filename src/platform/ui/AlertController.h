// Alerts and action sheets: a title, a message, actions with styles (default, cancel, destructive)
// and, for alerts, text fields. Presented like any controller; a tap on an action (from the host or
// from tapAction in tests) dismisses the alert and then runs the action's handler. Main queue only.
#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace portico::ui {

class AlertController;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { Alert, ActionSheet };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style,
                                               Handler handler = {});

    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    Handler handler;
    bool enabled = true;
};
using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                   AlertControllerStyle style = AlertControllerStyle::Alert);
    std::string typeName() const override { return "AlertController"; }

    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message);
    AlertControllerStyle preferredStyle() const { return m_style; }

    // A second cancel action is refused (logged), as the phone refuses it.
    void addAction(const AlertActionPtr& action);
    const std::vector<AlertActionPtr>& actions() const { return m_actions; }
    AlertActionPtr preferredAction;
    // Text fields exist on alerts only; the configurator runs on the new field.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<TextFieldPtr>& textFields() const { return m_textFields; }

    // Taps an action by index or by title: dismisses, then runs the handler. False when there is
    // no such enabled action.
    bool tapAction(std::size_t index);
    bool tapAction(const std::string& title);

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void buildPanel();

    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<AlertActionPtr> m_actions;
    std::vector<TextFieldPtr> m_textFields;
    bool m_tapped = false;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

} // namespace portico::ui
