// What the application delegate does with the events that reach a running application: addresses
// other programs open in it, push notifications, the moves between foreground and background and the
// brightness a page asked for.
#include "accounts/AboutRm.h"
#include "accounts/SocialHandBack.h"
#include "app/AppDelegate.h"
#include "app/PushPayload.h"
#include "core/ReadUrlScheme.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/ChatService.h"
#include "platform/sdk/PushService.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Screen.h"
#include "platform/webview/URLRequest.h"
#include "settings/SettingsReaders.h"
#include "web/SecondaryPage.h"

namespace portico {

namespace {

constexpr const char* kLogArea = "events";
constexpr int kRampSteps = 100;
// The ramp's interval is single-precision 0.01 seconds, as the design has it.
constexpr double kRampInterval = static_cast<double>(0.01f);

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool opensPage(const fnd::Value& userInfo) {
    return fnd::textOf(userInfo, "type").value_or("") == "2";
}

bool speaksPushes() {
    return settingOn("isTTSvoice") && settingOn("isPushToAudio");
}

// The controller to present from: the root, or what it presents on top (so that a page opened while
// another is shown comes above it instead of being refused).
ui::ViewControllerPtr topPresenter(const std::shared_ptr<ui::Window>& window) {
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void clearBadges() {
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    sdk::JPUSHService::resetBadge();
}

// The application's delegate hooks, forwarded to the shared delegate.
class ApplicationEvents : public ui::ApplicationDelegate {
public:
    void applicationDidBecomeActive() override { AppDelegate::shareInstance().applicationDidBecomeActive(); }
    void applicationWillResignActive() override {
        AppDelegate::shareInstance().applicationWillResignActive();
    }
    void applicationDidEnterBackground() override {
        AppDelegate::shareInstance().applicationDidEnterBackground();
    }
    void applicationWillEnterForeground() override {
        AppDelegate::shareInstance().applicationWillEnterForeground();
    }
    void applicationWillTerminate() override { AppDelegate::shareInstance().applicationWillTerminate(); }
    bool openURL(const std::string& url, const std::string&) override {
        return AppDelegate::shareInstance().handleOpenURL(url);
    }
    ui::OrientationMask supportedInterfaceOrientationsForWindow(const ui::Window&) override {
        return AppDelegate::supportedInterfaceOrientationsForWindow();
    }
};

} // namespace

void AppDelegate::receiveApplicationEvents(ui::Application& application) {
    application.setDelegate(std::make_shared<ApplicationEvents>());
}

// --- Incoming addresses ---

bool AppDelegate::handleOpenURL(const std::string& url) {
    // The social clients' hand-backs (each takes only its own outstanding requests), then the
    // application's own scheme, the payment return and the payment services' returns, in that order.
    if (handleSocialOpenURL(url)) return true;
    if (qzmOpenUrl(url)) return true;
    if (MYheCallbackULR(url)) return true;
    if (AboutRm::apCallbackURL(url)) return true;
    return AboutRm::UPPayCallbackURL(url);
}

bool AppDelegate::qzmOpenUrl(const std::string& url) {
    const auto scheme = ReadUrlScheme::getQZMUrlScheme();
    if (!scheme || scheme->empty()) return false;
    const std::string prefix = *scheme + "://url=";
    if (!startsWith(url, prefix)) return false;
    const std::string link = url.substr(prefix.size());
    if (link.empty()) return true;
    // Another program chose this address: only web pages open, never script, file or data addresses.
    if (!fnd::isHttpUrl(link)) {
        log::info(kLogArea, "an incoming link that is not http(s) is not opened");
        return true;
    }
    openSecondaryPage(link, {});
    return true;
}

bool AppDelegate::MYheCallbackULR(const std::string& url) {
    const auto scheme = ReadUrlScheme::getmyUrlScheme();
    if (!scheme || scheme->empty()) return false;
    const std::string prefix = *scheme + "://";
    if (!startsWith(url, prefix)) return false;
    auto view = webview.lock();
    if (!view) return true;
    // Only the leading prefix goes: the rest is the payment page's own address, which may carry the
    // return scheme again in its query.
    const std::string address = url.substr(prefix.size());
    if (!fnd::isHttpUrl(address)) {
        log::info(kLogArea, "a payment return that is not http(s) is not loaded");
        return true;
    }
    view->loadRequest(webview::URLRequest(address));
    return true;
}

void AppDelegate::openSecondaryPage(const std::string& url, const std::string& title) {
    auto presenter = topPresenter(window);
    if (!presenter) return;
    auto page = SecondaryPage::make(SecondaryPage::requestWithSettings(url, title));
    if (!page) return;
    page->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
    presenter->presentViewController(page, ui::Animated::Yes);
}

// --- Push notifications ---

void AppDelegate::didReceiveRemoteNotification(const fnd::Value& userInfo, ui::ApplicationState state,
                                               const std::function<void()>& completion) {
    if (state != ui::ApplicationState::Active) {
        coustormAlertViewWithUserInfo(userInfo);
    } else {
        const std::string body = pushAlertText(userInfo, "body");
        if (speaksPushes() && !body.empty()) StartIflyMSCwithLanguage(body);
        auto presenter = topPresenter(window);
        if (opensPage(userInfo) && presenter) {
            auto alert = ui::AlertController::create(pushAlertText(userInfo, "title"), body);
            alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel));
            alert->addAction(
                ui::AlertAction::create("查看", ui::AlertActionStyle::Default, [userInfo](ui::AlertAction&) {
                    shareInstance().coustormAlertViewWithUserInfo(userInfo);
                }));
            alert->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
            presenter->presentViewController(alert, ui::Animated::Yes);
        }
    }
    // The push service waits for every delivery to be acknowledged.
    if (completion) completion();
}

void AppDelegate::coustormAlertViewWithUserInfo(const fnd::Value& userInfo) {
    const std::string body = pushAlertText(userInfo, "body");
    if (speaksPushes() && !body.empty()) StartIflyMSCwithLanguage(body);
    if (!opensPage(userInfo)) return;
    const std::string url = fnd::textOf(userInfo, "url").value_or("");
    if (!url.empty() && !fnd::isHttpUrl(url)) {
        log::info(kLogArea, "a notification's page that is not http(s) is not opened");
        return;
    }
    openSecondaryPage(url, pushAlertText(userInfo, "title"));
}

void AppDelegate::StartIflyMSCwithLanguage(const std::string& text) {
    if (!qcloudTTSObj2) return;
    auto& config = sdk::QCloudTTSConfig::sharedConfig();
    config.projectId = settingInt("tx_tts_project_id");
    config.volume = 1;
    config.speed = 0;
    config.voiceType = 0;
    config.language = 1;
    qcloudTTSObj2->onError = [](const std::string& message) {
        log::info(kLogArea, "输出错误信息" + message);
    };
    qcloudTTSObj2->speak(text);
}

// --- Foreground and background ---

void AppDelegate::applicationWillResignActive() {
    if (preserveAppB) {
        stopBrightnessRamp();
        ui::Screen::mainScreen().setBrightness(deviceBrightness);
    }
    clearBadges();
}

void AppDelegate::applicationDidEnterBackground() {
    clearBadges();
    sdk::MQManager::closeMeiqiaService();
}

void AppDelegate::applicationWillEnterForeground() {
    clearBadges();
    sdk::MQManager::openMeiqiaService();
}

void AppDelegate::applicationDidBecomeActive() {
    if (preserveAppB) startBrightnessRamp();
    clearBadges();
}

void AppDelegate::applicationWillTerminate() {
    fnd::UserDefaults::standardUserDefaults().synchronize();
}

void AppDelegate::startBrightnessRamp() {
    stopBrightnessRamp();
    deviceBrightness = static_cast<float>(ui::Screen::mainScreen().brightness());
    times = 0;
    timer = fnd::Scheduler::main().every(kRampInterval, [] { shareInstance().timerFire(); });
    timerFire();
}

void AppDelegate::stopBrightnessRamp() {
    if (timer) fnd::Scheduler::main().cancel(timer);
    timer = 0;
}

void AppDelegate::timerFire() {
    const int step = times;
    times = step + 1;
    if (step >= kRampSteps) {
        stopBrightnessRamp();
        ui::Screen::mainScreen().setBrightness(appBrightness);
        return;
    }
    const float span = (appBrightness - deviceBrightness) * static_cast<float>(times);
    ui::Screen::mainScreen().setBrightness(deviceBrightness + static_cast<double>(span) / kRampSteps);
}

ui::OrientationMask AppDelegate::supportedInterfaceOrientationsForWindow() {
    return ui::kOrientationMaskAll;
}

} // namespace portico
