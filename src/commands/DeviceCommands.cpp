// Device, system and clipboard commands: identity and versions, screen, volume, sounds, background
// audio, screenshots, notifications, biometrics, and the container's device facts.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "core/KeyChainStore.h"
#include "core/UUID.h"
#include "platform/device/Clipboard.h"
#include "platform/device/DesktopSession.h"
#include "platform/device/Sounds.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "settings/SettingsReaders.h"
#include "web/AppDelegateState.h"
#include "web/PWKWebView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace portico::commands {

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

// The setting "buildVersion" as stored; nothing without it.
void getBuild(BridgeCall& call) {
    const fnd::Value value = setting("buildVersion");
    if (value.is_null()) return;
    call.answer(fnd::describe(value));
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
    char text[32];
    std::snprintf(text, sizeof text, "%f", ui::Screen::mainScreen().brightness());
    call.answer(text);
}

void unlockScreen(BridgeCall& call) {
    const bool keepOn = truthOf(call.body(), "unlock");
    ui::Application::sharedApplication().setIdleTimerDisabled(keepOn);
    device::DesktopSession::shared().setIdleInhibited(keepOn);
}

void audioPlayBG(BridgeCall& call) {
    if (auto app = AppDelegateState::shared()) app->setAudioPlayBG(truthOf(call.body(), "open"));
}

void monitorScreenshot(BridgeCall& call) {
    call.container().observeScreenshots(false);
    if (!truthOf(call.body(), "open")) return;
    call.container().bridgeFields().screenshotCB = call.callbackMethod();
    call.container().observeScreenshots(true);
}

void pushMsg(BridgeCall& call) {
    auto weak = call.weakContainer();
    const std::string function = call.callbackMethod();
    device::DesktopSession::shared().hasNotificationServer([weak, function](bool allowed) {
        if (auto container = weak.lock()) container->answerPage(function, allowed ? "1" : "0");
    });
}

void checkFirstInstall(BridgeCall& call) {
    call.answer(KeyChainStore::getFirstLoad().value_or("(null)"));
}

} // namespace

fnd::Status plugDevice(BridgeCommandTable& table) {
    auto fn = [](void (BridgeDeviceServices::*operation)(const std::string&)) {
        return [operation](BridgeCall& c) { (c.container().*operation)(c.callbackMethod()); };
    };
    return plugRows(
        table,
        {
            {"getDeviceIdentifier", getDeviceIdentifier},
            {"cleanCache", [](BridgeCall& c) { c.container().jsCleanCache(); }},
            {"copyUrlToClipboard", copyUrlToClipboard},
            {"getBuild", getBuild},
            {"fingerprint", fn(&BridgeDeviceServices::touchID)},
            {"copyText", copyText},
            {"setBrightness", setBrightness},
            {"setVolume", [](BridgeCall& c) { PWKWebView::setSysVolumWith(numberOf(c.body(), "volume")); }},
            {"getClipboardText", fn(&BridgeDeviceServices::getClipboardTxt)},
            {"getCacheSize", fn(&BridgeDeviceServices::getCacheSize)},
            {"msgRing", [](BridgeCall&) { device::Sounds::shared().playMessageSound(); }},
            {"getVolume", fn(&BridgeDeviceServices::getVolume)},
            {"getVersion", fn(&BridgeDeviceServices::getAppVersion)},
            {"brightness", brightness},
            {"phoneInfo", fn(&BridgeDeviceServices::getPhoneInfo)},
            {"UnlockScreen", unlockScreen},
            {"AudioPlayBG", audioPlayBG},
            {"MonitorScreenshot", monitorScreenshot},
            {"Vibration", [](BridgeCall&) { device::Sounds::shared().vibrate(); }},
            {"pushMsg", pushMsg},
            {"CheckBiometrics", fn(&BridgeDeviceServices::justSupportBiometricsType)},
            {"CheckFirstInstall", checkFirstInstall},
        });
}

} // namespace portico::commands
