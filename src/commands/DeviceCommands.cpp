// Device, system and clipboard commands: identity and versions, screen, volume, sounds, background
// audio, screenshots, notifications, biometrics, cache, and the device facts.
#include "commands/DeviceCommands.h"

#include "bridge/GateAlert.h"
#include "commands/AppDelegateState.h"
#include "commands/BodyReaders.h"
#include "commands/Families.h"
#include "core/CacheCleaning.h"
#include "core/CacheManager.h"
#include "core/DeviceInfo.h"
#include "core/KeyChainStore.h"
#include "core/UUID.h"
#include "platform/device/Biometrics.h"
#include "platform/device/Clipboard.h"
#include "platform/device/DesktopSession.h"
#include "platform/device/Sounds.h"
#include "platform/device/Volume.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "settings/SettingsReaders.h"
#include "web/JsonHelpers.h"

#include <algorithm>
#include <cmath>

namespace portico::commands {

fnd::Value phoneInfo() {
    const auto& info = DeviceInfo::shareManager();
    fnd::Value facts = fnd::Value::object();
    auto put = [&facts](const char* key, const std::optional<std::string>& value) {
        if (value) facts[key] = *value;
    };
    put("deviceType", info.getDeviceName());
    put("systemVersion", info.getCurrentSystem());
    put("macAddress", info.getMacAddress());
    put("voltage", textF(info.getBatterVolocity()));
    put("cpuName", info.getCPUProcessor());
    put("IP", info.getDeviceIPAddresses());
    put("phoneUserName", info.getDeviceOtherName());
    const ui::Size resolution = info.getResolution();
    put("width", textF(resolution.width));
    put("height", textF(resolution.height));
    put("operatorName", info.getOperator());
    put("electricity", std::to_string(info.getBatteryCapacity()));
    return facts;
}

namespace {

// "getDeviceIdentifier": the device identifier kept in the keychain, created on first use.
void getDeviceIdentifier(BridgeCall& call) {
    call.answer(UUID::getUUID());
}

void copyUrlToClipboard(BridgeCall& call) {
    device::Clipboard::shared().setString(call.container().currentUrl());
    call.container().showMessage("复制成功");
}

void copyText(BridgeCall& call) {
    device::Clipboard::shared().setString(textOf(call.body(), "content"));
    call.container().showMessage("复制成功");
}

// The clipboard's text when the read ends ("(null)" for none).
void getClipboardTxt(BridgeCall& call) {
    auto answer = call.laterAnswer();
    device::Clipboard::shared().readString(
        [answer](std::optional<std::string> text) { answer(text.value_or("(null)")); });
}

// The setting "buildVersion" as stored; nothing without it.
void getBuild(BridgeCall& call) {
    const fnd::Value value = setting("buildVersion");
    if (value.is_null()) return;
    call.answer(fnd::describe(value));
}

// The bundle's "CFBundleShortVersionString".
void getAppVersion(BridgeCall& call) {
    const fnd::Value* version = fnd::find(fnd::Bundle::main().infoDictionary(), "CFBundleShortVersionString");
    call.answer(version ? fnd::describe(*version) : "(null)");
}

// The device facts as JSON text without line feeds (facts that cannot be read left out).
void getPhoneInfo(BridgeCall& call) {
    std::string text = dataTOjsonString(phoneInfo()).value_or("");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    call.answer(text);
}

void setBrightness(BridgeCall& call) {
    const double asked = numberOf(call.body(), "brightness");
    const double brightness = std::isnan(asked) ? 0.0 : std::clamp(asked, 0.0, 1.0);
    // Set five times in a row, as the phone needed to make the change stick.
    for (int i = 0; i < 5; ++i)
        ui::Screen::mainScreen().setBrightness(brightness);
    if (auto app = AppDelegateState::shared()) {
        app->setPreserveAppB(!truthOf(call.body(), "system"));
        app->setAppBrightness(static_cast<float>(brightness));
    }
}

void brightness(BridgeCall& call) {
    call.answer(textF(ui::Screen::mainScreen().brightness()));
}

// "%f" of the output volume.
void getVolume(BridgeCall& call) {
    auto answer = call.laterAnswer();
    device::Volume::shared().getVolume([answer](double volume) { answer(textF(volume)); });
}

// Sets the output volume (0...1; the value is clamped).
void setSysVolumWith(BridgeCall& call) {
    device::Volume::shared().setVolume(numberOf(call.body(), "volume"));
}

// The size of the cache, "%4.2f %@" ("1.50 K").
void getCacheSize(BridgeCall& call) {
    // Megabytes back to bytes in single precision, as the size was always computed.
    const float bytes = CacheManager::sizeOfAllCache() * 1024.0f * 1024.0f;
    call.answer(CacheManager::transformedValue(textF(bytes)));
}

// Cleans the cache behind a HUD over the container's window when "JSControlCleanCache" is on;
// otherwise shows the switched-off alert. No answer.
void jsCleanCache(BridgeCall& call) {
    const std::weak_ptr<ui::View> over = ui::ViewPtr(call.container().containerView().window());
    auto weak = call.weakContainer();
    CacheCleaning::cleanCacheWithHUD("JSControlCleanCache", over, [weak](const ui::ProgressHUDPtr& hud) {
        if (auto container = weak.lock()) container->bridgeFields().cleanHud = hud;
    });
}

void unlockScreen(BridgeCall& call) {
    const bool keepOn = truthOf(call.body(), "unlock");
    ui::Application::sharedApplication().setIdleTimerDisabled(keepOn);
    device::DesktopSession::shared().setIdleInhibited(keepOn);
}

void audioPlayBG(BridgeCall& call) {
    if (auto app = AppDelegateState::shared()) app->setAudioPlayBG(truthOf(call.body(), "open"));
}

// Observes the user-took-a-screenshot notification once (again), answering "" to the function of the
// last call each time; or stops observing it.
void monitorScreenshot(BridgeCall& call) {
    auto& fields = call.fields();
    fields.screenshotObserver.remove();
    if (!truthOf(call.body(), "open")) return;
    fields.screenshotCB = call.callbackMethod();
    auto weak = call.weakContainer();
    fields.screenshotObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationUserDidTakeScreenshotNotification, [weak](const fnd::Notification&) {
            if (auto container = weak.lock())
                container->answerPage(container->bridgeFields().screenshotCB, "");
        });
}

void pushMsg(BridgeCall& call) {
    auto answer = call.laterAnswer();
    device::DesktopSession::shared().hasNotificationServer(
        [answer](bool allowed) { answer(allowed ? "1" : "0"); });
}

void checkFirstInstall(BridgeCall& call) {
    call.answer(KeyChainStore::getFirstLoad().value_or("(null)"));
}

// "0" none or not usable, "1" a fingerprint reader, "2" Face ID.
void justSupportBiometricsType(BridgeCall& call) {
    auto answer = call.laterAnswer();
    device::Biometrics::shared().biometryType([answer](device::BiometryType type) {
        answer(type == device::BiometryType::Fingerprint ? "1"
               : type == device::BiometryType::Face      ? "2"
                                                         : "0");
    });
}

// Asks for a finger: "1" confirmed, "0" not; nothing when there is no usable reader. The prompt
// "按指纹" with a cancel button shows while the reader waits.
void touchID(BridgeCall& call) {
    auto weak = call.weakContainer();
    const std::string function = call.callbackMethod();
    device::Biometrics::shared().biometryType([weak, function](device::BiometryType type) {
        auto container = weak.lock();
        if (!container) return;
        if (type == device::BiometryType::None) {
            log::info("biometrics", "TouchID设备不可用");
            return;
        }
        // The prompt; its cancel button ends the verification.
        auto prompt = ui::AlertController::create("按指纹", "");
        prompt->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel, [](ui::AlertAction&) {
            device::Biometrics::shared().cancel();
        }));
        if (auto presenter = alertPresenter(container->containerView(), AlertForm::A)) {
            presenter->presentViewController(prompt, ui::Animated::Yes);
            container->bridgeFields().fingerPrompt = prompt;
        }
        device::Biometrics::shared().verify([weak, function](device::VerifyOutcome outcome) {
            auto container = weak.lock();
            if (!container) return;
            auto& fields = container->bridgeFields();
            if (auto shown = fields.fingerPrompt.lock(); shown && shown->presentingViewController())
                shown->dismissViewController(ui::Animated::Yes);
            fields.fingerPrompt.reset();
            if (outcome == device::VerifyOutcome::Match) {
                log::info("biometrics", "指纹认证成功");
                container->answerPage(function, "1");
                return;
            }
            static const char* const kReasons[] = {"", "no match", "cancelled", "the reader is not usable"};
            log::info("biometrics", std::string("指纹认证失败,") + kReasons[static_cast<int>(outcome)]);
            container->answerPage(function, "0");
        });
    });
}

} // namespace

fnd::Status plugDevice(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"getDeviceIdentifier", getDeviceIdentifier},
                               {"cleanCache", jsCleanCache},
                               {"copyUrlToClipboard", copyUrlToClipboard},
                               {"getBuild", getBuild},
                               {"fingerprint", touchID},
                               {"copyText", copyText},
                               {"setBrightness", setBrightness},
                               {"setVolume", setSysVolumWith},
                               {"getClipboardText", getClipboardTxt},
                               {"getCacheSize", getCacheSize},
                               {"msgRing", [](BridgeCall&) { device::Sounds::shared().playMessageSound(); }},
                               {"getVolume", getVolume},
                               {"getVersion", getAppVersion},
                               {"brightness", brightness},
                               {"phoneInfo", getPhoneInfo},
                               {"UnlockScreen", unlockScreen},
                               {"AudioPlayBG", audioPlayBG},
                               {"MonitorScreenshot", monitorScreenshot},
                               {"Vibration", [](BridgeCall&) { device::Sounds::shared().vibrate(); }},
                               {"pushMsg", pushMsg},
                               {"CheckBiometrics", justSupportBiometricsType},
                               {"CheckFirstInstall", checkFirstInstall},
                           });
}

} // namespace portico::commands
