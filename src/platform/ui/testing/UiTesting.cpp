/*
 * Replaces the application's outside effects with recorders that tests can read. After reset,
 * opened URLs, exit codes and presented alerts land in one shared registry, which the functions
 * below query. Tests call reset first, as it installs the recorders and clears earlier results.
 */
#include "platform/ui/testing/UiTesting.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Device.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace portico::ui::testing {

namespace {
struct Registry {
    // Strong pointers: the history keeps dismissed alerts alive until the next reset.
    std::vector<AlertControllerPtr> shown;
    std::vector<std::weak_ptr<AlertController>> current;
    std::shared_ptr<RecordingUrlOpener> opener;
    std::vector<int> exits;
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

void reset() {
    Application::resetForTesting();
    Device::resetForTesting();
    Screen::setMainScreen(nullptr);
    ViewController::setDefaultRotationRules({});
    Pasteboard::resetForTesting();
    auto& r = registry();
    // Assigned in place, so references from exitCodes stay valid but see an emptied list.
    r = Registry{};
    r.opener = std::make_shared<RecordingUrlOpener>();
    Application::sharedApplication().setUrlOpener(r.opener);
    Application::sharedApplication().setTerminator([](int code) { registry().exits.push_back(code); });
    ViewController::presentationObserver() = [](const ViewControllerPtr& vc, bool presented) {
        auto alert = std::dynamic_pointer_cast<AlertController>(vc);
        if (!alert) return;
        auto& reg = registry();
        // Removing first keeps one entry per alert and moves it to the end: A, B, then A again
        // gives B, A. A dismissal stops here.
        std::erase_if(reg.current, [&](auto& w) { return w.expired() || w.lock() == alert; });
        if (presented) {
            reg.current.push_back(alert);
            reg.shown.push_back(alert);
        }
    };
}

std::vector<AlertControllerPtr> presentedAlerts() {
    std::vector<AlertControllerPtr> out;
    for (auto& w : registry().current)
        if (auto a = w.lock()) out.push_back(a);
    return out;
}

AlertControllerPtr lastAlert() {
    auto all = presentedAlerts();
    return all.empty() ? nullptr : all.back();
}

std::vector<AlertControllerPtr> alertHistory() {
    return registry().shown;
}

bool RecordingUrlOpener::canOpenURL(const std::string& url) {
    asked.push_back(url);
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // Only the URL's scheme is lowered, so "HTTP:" matches an "http" entry, and entries must be
    // lower case.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::find(openableSchemes.begin(), openableSchemes.end(), scheme) != openableSchemes.end();
}

void RecordingUrlOpener::openURL(const std::string& url, std::function<void(bool)> done) {
    opened.push_back(url);
    // Copied now, so changing answer before the queued callback runs has no effect on it.
    bool ok = answer;
    if (done) fnd::Scheduler::main().async([done, ok] { done(ok); });
}

std::shared_ptr<RecordingUrlOpener> urlOpener() {
    return registry().opener;
}

const std::vector<int>& exitCodes() {
    return registry().exits;
}

} // namespace portico::ui::testing
