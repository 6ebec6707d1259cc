// The container's answers about the device and the application: phone facts, version, volume,
// network type, cache size, installed payment apps and the clipboard; the volume setting and the
// cache cleaning.
#include "core/CacheCleaning.h"
#include "core/CacheManager.h"
#include "core/DeviceInfo.h"
#include "core/NetWorkState.h"
#include "platform/device/Clipboard.h"
#include "platform/device/Launcher.h"
#include "platform/device/Volume.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Window.h"
#include "web/JsonHelpers.h"
#include "web/PWKWebView.h"

#include <algorithm>
#include <cstdio>

namespace portico {

namespace {

// Writes six decimals, so 0.5 becomes "0.500000". snprintf cuts a text longer than 63 characters
// and still terminates it.
std::string formatF(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Answers later, while the container lives.
std::function<void(const std::string&)> laterAnswer(std::weak_ptr<BridgeContainer> weak,
                                                    std::string function) {
    // Keeps its own copy of the function name for the later call. If the container has gone by
    // then, the answer is silently dropped.
    return [weak = std::move(weak), function = std::move(function)](const std::string& text) {
        if (auto container = weak.lock()) container->answerPage(function, text);
    };
}

} // namespace

fnd::Value PWKWebView::phoneInfo() {
    const auto& info = DeviceInfo::shareManager();
    fnd::Value facts = fnd::Value::object();
    // A fact without a value is left out, so the page sees a missing key and not a null or an
    // empty string.
    auto put = [&facts](const char* key, const std::optional<std::string>& value) {
        if (value) facts[key] = *value;
    };
    put("deviceType", info.getDeviceName());
    put("systemVersion", info.getCurrentSystem());
    put("macAddress", info.getMacAddress());
    put("voltage", formatF(info.getBatterVolocity()));
    put("cpuName", info.getCPUProcessor());
    put("IP", info.getDeviceIPAddresses());
    put("phoneUserName", info.getDeviceOtherName());
    // Both sides are sent as decimal text: a width of 1080 arrives as "1080.000000".
    const ui::Size resolution = info.getResolution();
    put("width", formatF(resolution.width));
    put("height", formatF(resolution.height));
    put("operatorName", info.getOperator());
    put("electricity", std::to_string(info.getBatteryCapacity()));
    return facts;
}

void PWKWebView::getPhoneInfo(const std::string& function) {
    // A failed conversion gives an empty answer, so the page is still called. Removing the line
    // breaks changes layout only, since JSON writes a break inside a string value as an escape.
    std::string text = dataTOjsonString(phoneInfo()).value_or("");
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    answerPage(function, text);
}

void PWKWebView::getAppVersion(const std::string& function) {
    // A bundle without this key answers the literal text "(null)", as an unreadable clipboard does
    // in getClipboardTxt.
    const fnd::Value* version = fnd::find(fnd::Bundle::main().infoDictionary(), "CFBundleShortVersionString");
    answerPage(function, version ? fnd::describe(*version) : "(null)");
}

void PWKWebView::getVolume(const std::string& function) {
    auto answer = laterAnswer(weakBridgeContainer(), function);
    // The level arrives through a callback, so this method returns before the page is answered.
    device::Volume::shared().getVolume([answer](double volume) { answer(formatF(volume)); });
}

void PWKWebView::setSysVolumWith(double volume) {
    // The number is handed on as given; no range is enforced here.
    device::Volume::shared().setVolume(volume);
}

void PWKWebView::getNetWorkStateCallBack(const std::string& function) {
    answerPage(function, NetWorkState::getNetWorkState());
}

void PWKWebView::getCacheSize(const std::string& function) {
    // Megabytes back to bytes in single precision, as the size was always computed.
    const float bytes = CacheManager::sizeOfAllCache() * 1024.0f * 1024.0f;
    // With 1.5 megabytes, bytes is 1572864 and transformedValue receives "1572864.000000". A float
    // holds whole numbers exactly up to 16777216, so sizes above 16 megabytes may be rounded
    // slightly.
    answerPage(function, CacheManager::transformedValue(formatF(bytes)));
}

void PWKWebView::checkWX(const std::string& function) {
    // The test is whether a default handler is registered under this name, and the page gets the
    // result as "1" or "0".
    answerPage(function, device::Launcher::shared().hasDefaultHandler("wechat") ? "1" : "0");
}

void PWKWebView::checkZFB(const std::string& function) {
    answerPage(function, device::Launcher::shared().hasDefaultHandler("alipay") ? "1" : "0");
}

void PWKWebView::getClipboardTxt(const std::string& function) {
    auto answer = laterAnswer(weakBridgeContainer(), function);
    // Only a missing text becomes "(null)"; an empty clipboard string is passed on as empty.
    device::Clipboard::shared().readString(
        [answer](std::optional<std::string> text) { answer(text.value_or("(null)")); });
}

void PWKWebView::jsCleanCache() {
    // Both the window and the container are held weakly, so a running cleaning keeps neither of
    // them alive.
    const std::weak_ptr<ui::View> over = ui::ViewPtr(window());
    std::weak_ptr<ui::View> self = weak_from_this();
    CacheCleaning::cleanCacheWithHUD("JSControlCleanCache", over, [self](const ui::ProgressHUDPtr& hud) {
        // weak_from_this() yields the view base type, hence the cast back; it is valid because the
        // pointer came from this same object. The HUD is stored in cleanHud only if the container
        // still exists.
        if (auto container = std::static_pointer_cast<PWKWebView>(self.lock())) container->cleanHud = hud;
    });
}

} // namespace portico
