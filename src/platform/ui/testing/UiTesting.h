// Test hooks of the ui layer: one reset for the singletons (Application, Screen, Device, the alert
// registry), the alerts on screen, a URL opener that records, and the recorded exits. Main queue
// only.
#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"

#include <memory>
#include <string>
#include <vector>

namespace portico::ui::testing {

// A fresh Application (with a RecordingUrlOpener and a recording terminator), the iphone8 screen,
// a default Device and an empty alert registry.
void reset();

// Alerts presented and not yet dismissed, oldest first.
std::vector<AlertControllerPtr> presentedAlerts();
// The newest presented alert, or nullptr.
AlertControllerPtr lastAlert();
// Every alert presented since the last reset, dismissed or not.
std::vector<AlertControllerPtr> alertHistory();

// Records the URLs it is asked to open; answers canOpen from a set of schemes.
class RecordingUrlOpener : public UrlOpener {
public:
    bool canOpenURL(const std::string& url) override;
    void openURL(const std::string& url, std::function<void(bool)> done) override;

    std::vector<std::string> opened;
    std::vector<std::string> asked; // canOpenURL questions
    std::vector<std::string> openableSchemes{"http", "https", "tel", "sms", "mailto"};
    bool answer = true; // what openURL reports
};

// The opener installed by reset().
std::shared_ptr<RecordingUrlOpener> urlOpener();
// Exit codes the application asked for since reset().
const std::vector<int>& exitCodes();

} // namespace portico::ui::testing
