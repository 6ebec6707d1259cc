// The alert of a closed feature ("提示", the feature's message, "确定") and where alerts of the
// bridge show: form A from the root controller of the window the container shows in, form B over
// whatever screen is on top of the key window. The dispatcher shows it for a closed gate; commands
// that check a switch of their own show the same.
//
// Threads: main queue only.
#pragma once

#include "bridge/BridgeCommandTable.h"

#include <memory>
#include <string>

namespace portico::ui {
class View;
class ViewController;
} // namespace portico::ui

namespace portico {

// The controller that presents an alert of `form` for the container `over`, or none.
std::shared_ptr<ui::ViewController> alertPresenter(const ui::View& over, AlertForm form);

// Presents the alert, or logs that there is no screen to show it on.
void showGateAlert(const ui::View& over, AlertForm form, const std::string& message);

} // namespace portico
