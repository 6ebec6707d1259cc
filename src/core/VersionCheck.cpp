/*
 * Runs the version and availability checks as a chain of asynchronous requests and shows the
 * resulting alerts. The version reply leads to a refusal alert, to the App Store lookup when the
 * server names no build number, or to an update alert; if the version request fails, the
 * availability request takes its place. The user-defaults flag "checkVersion" links the steps,
 * because once it is set the availability request is skipped. Callbacks and alert buttons hold a
 * shared pointer to the object, so it must already be owned by a shared_ptr when a check starts.
 * What an alert says is decided by the static functions; the code here sends, stores, presents and
 * carries out the tapped action.
 */
#include "core/VersionCheck.h"

#include "core/DataRequest.h"
#include "core/GetCSSManager.h"
#include "core/VersionCheckValues.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"

namespace portico {

namespace {

using namespace versioncheck;

constexpr std::string_view kLogArea = "VersionCheck";

bool opensAsWebAddress(const std::string& url) {
    return fnd::isHttpUrl(url);
}

} // namespace

void VersionCheck::checkVersionAndStoreVersion() {
    checkVersion();
}

void VersionCheck::checkVersion() {
    fnd::Value fields = versionFields();
    fnd::Value address = setting("CheckVersionURL");
    std::string url = address.is_string() ? address.get<std::string>() : std::string();
    // Without a usable address the whole check ends here: the availability check is not tried
    // either, and the flag keeps its value.
    if (url.empty()) {
        return;
    }
    // The callbacks own the object, so it survives until the reply even if its container has gone.
    auto self = shared_from_this();
    DataRequest().PostForUrl(
        url, fields,
        [self](DataRequest::Operation, const std::optional<fnd::Value>& reply) {
            self->handleVersionReply(reply);
        },
        [self](DataRequest::Operation, const fnd::Error&) { self->checkAppAvailable(); });
}

void VersionCheck::handleVersionReply(const std::optional<fnd::Value>& reply) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Set before the reply is examined: an unusable or refusing answer still counts as an answer
    // and keeps checkAppAvailable() from asking.
    defaults.setBool(kCheckVersionKey, true);
    if (!reply || !reply->is_object()) {
        return;
    }
    // The code is compared as text, and anything other than "200" is a refusal. It ends the
    // handling even when there is no alert to show, so "inject" is not taken from such a reply.
    if (textOrEmpty(*reply, "code") != "200") {
        if (auto alert = versionFailureAlert(*reply)) {
            present(*alert);
        }
        return;
    }
    const fnd::Value* inject = fnd::find(*reply, "inject");
    // A missing or empty "inject" leaves the dictionary stored by an earlier reply in place.
    if (inject && inject->is_object() && !inject->empty()) {
        defaults.setObject(GetCSSManager::kCssDicKey, *inject);
        // Starts the downloads of a newly announced style sheet and script.
        GetCSSManager::shareManager().getCSS();
        GetCSSManager::shareManager().getJS();
    }
    fnd::Value datas = dictionaryOf(*reply, "datas");
    // Zero means that the server gave no build number, so the store decides instead. Returning
    // here keeps the server's update alert and the store's alert from both being shown for one
    // reply.
    if (fnd::intValue(textOrEmpty(datas, "v_no")) == 0) {
        checkAppStoreVersion();
        return;
    }
    if (auto alert = updateAlert(*reply, infoText("CFBundleVersion"))) {
        present(*alert);
    }
    checkAppAvailable(); // the flag is already set by this reply, so this asks nothing
}

void VersionCheck::checkAppAvailable() {
    // The flag is set by any version reply, so the request below goes out only while none has
    // arrived since the last reset, typically after the version request failed.
    if (fnd::UserDefaults::standardUserDefaults().boolForKey(kCheckVersionKey)) {
        return;
    }
    fnd::Value address = setting("CheckAppURL");
    std::string url = address.is_string() ? address.get<std::string>() : std::string();
    if (url.empty()) {
        return; // the request could only fail
    }
    auto self = shared_from_this();
    // The failure handler is empty: when this request fails as well, no alert appears and the
    // application stays usable.
    DataRequest().PostForUrl(url, fnd::Value(),
                             [self](DataRequest::Operation, const std::optional<fnd::Value>& reply) {
                                 if (!reply) {
                                     return;
                                 }
                                 if (auto alert = availabilityAlert(*reply)) {
                                     self->present(*alert);
                                 }
                             },
                             {});
}

void VersionCheck::checkAppStoreVersion() {
    judgeAppVersion();
}

void VersionCheck::judgeAppVersion() {
    fnd::Value appleId = setting("AppleID");
    if (appleId.is_null()) {
        return; // the lookup would find nothing
    }
    net::HttpRequest request;
    // Escaping keeps reserved characters in the id from being read as further query parts: "12&3"
    // would be sent as "12%263".
    request.url = appStoreLookupUrl() + "?id=" + net::percentEscape(fnd::describe(appleId));
    request.handleCookies = false;
    auto self = shared_from_this();
    net::HttpClient::shared().send(std::move(request), [self](std::shared_ptr<const net::HttpOperation> op) {
        if (op->error || op->response.body.empty()) {
            return;
        }
        self->connection(op->response.body);
    });
}

void VersionCheck::connection(const std::string& didReceiveData) {
    // Parsing is told not to throw; malformed text comes back as a discarded value, which ends the
    // lookup quietly.
    fnd::Value reply = fnd::Value::parse(didReceiveData, nullptr, false);
    if (reply.is_discarded()) {
        return;
    }
    auto alert = storeAlert(reply, infoText("CFBundleShortVersionString"));
    if (!alert) {
        return;
    }
    // Reached only when the store has a newer version. After a version reply the flag is already
    // set; this matters when the lookup was started directly through the public methods.
    fnd::UserDefaults::standardUserDefaults().setBool(kCheckVersionKey, true);
    present(*alert);
}

void VersionCheck::present(const VersionAlert& alert) {
    // The window is asked for at the moment of showing, since it may have changed while the
    // request was under way.
    auto window = m_window ? m_window() : nullptr;
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        log::debug(kLogArea, "no window to show the alert");
        return;
    }
    // The alert is dropped rather than queued, so it appears only if a later check decides on it
    // again.
    if (root->presentedViewController()) {
        log::debug(kLogArea, "the window already presents a screen; the alert waits for the next check");
        return;
    }
    auto controller =
        ui::AlertController::create(alert.title.value_or(""), alert.message, ui::AlertControllerStyle::Alert);
    // The alert keeps the check alive until a button has been tapped.
    auto self = shared_from_this();
    // Each button copies its action, because the alert passed in is a local of the caller and is
    // gone by the time of the tap.
    for (const auto& action : alert.actions) {
        controller->addAction(ui::AlertAction::create(
            action.title,
            action.style == VersionAlert::Style::Cancel ? ui::AlertActionStyle::Cancel
                                                        : ui::AlertActionStyle::Default,
            [self, action](ui::AlertAction&) { self->run(action); }));
    }
    root->presentViewController(controller, ui::Animated::Yes);
}

void VersionCheck::run(const VersionAlert::Action& action) {
    switch (action.effect) {
    case VersionAlert::Effect::Close:
        break;
    case VersionAlert::Effect::OpenUrl:
        // Only web addresses (a browser or the store's web page) are opened.
        if (opensAsWebAddress(action.url)) {
            ui::Application::sharedApplication().openURL(action.url);
        } else {
            log::warn(kLogArea, "refused to open an update address that is not http or https");
        }
        break;
    case VersionAlert::Effect::ExitApplication:
        exitApplication();
        break;
    }
}

void VersionCheck::exitApplication() {
    exitApplicationFrom(m_window ? m_window() : nullptr);
}

void VersionCheck::exitApplicationFrom(const std::shared_ptr<ui::Window>& window) {
    // The argument tells whether the animation completed and is ignored, so an interrupted fade
    // still ends the process. The defaults are written first because nothing runs after terminate.
    auto finish = [](bool) {
        fnd::UserDefaults::standardUserDefaults().synchronize();
        ui::Application::sharedApplication().terminate(0);
    };
    if (!window) {
        // Queued rather than called directly, so that the calling code returns before the process
        // ends.
        fnd::Scheduler::main().async([finish] { finish(true); });
        return;
    }
    ui::animate(
        0.8,
        [window] {
            window->setAlpha(0);
            ui::Rect frame = window->frame();
            // A window 800 high moves to y = -800, which puts its lower edge at the top of the
            // screen.
            frame.origin.y = -frame.size.height;
            window->setFrame(frame);
        },
        finish);
}

} // namespace portico
