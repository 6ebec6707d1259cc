// Commands that open other applications: browsers, applications by URL scheme (the desktop's default
// handler of the scheme) and the payment apps' presence.
#include "bridge/GateAlert.h"
#include "commands/BodyReaders.h"
#include "commands/Families.h"
#include "core/BrowserType.h"
#include "platform/device/Launcher.h"
#include "platform/foundation/Log.h"
#include "settings/CustomerSitePolicy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace portico::commands {

namespace {

constexpr const char* kOtherAppsOff = "没有开启打开其他APP功能";

// The lower-case scheme of "scheme:..." ("" when the text has none).
std::string schemeOf(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// Schemes the bridge never hands to the desktop (local files, scripts, data, mounts).
bool isRefusedAppScheme(const std::string& scheme) {
    static const std::array<std::string_view, 14> kRefused = {"file",
                                                              "data",
                                                              "javascript",
                                                              "about",
                                                              "blob",
                                                              "smb",
                                                              "sftp",
                                                              "ftp",
                                                              "dav",
                                                              "davs",
                                                              "afp",
                                                              "nfs",
                                                              CustomerSitePolicy::kLocalResourceScheme,
                                                              ""};
    return std::find(kRefused.begin(), kRefused.end(), scheme) != kRefused.end();
}

// The app answer "{code:%@,app:%@}" (not JSON: the scheme as sent, no quotes).
std::string appAnswer(bool code, const std::string& scheme) {
    return std::string("{code:") + (code ? "1" : "0") + ",app:" + scheme + "}";
}

// Opening other applications needs the container's switch; without it the alert, and no answer.
bool mayOpenOtherApps(BridgeCall& call) {
    if (call.fields().isOpenOtherApp) return true;
    showGateAlert(call.container().containerView(), AlertForm::A, kOtherAppsOff);
    return false;
}

std::int32_t browserNumber(const std::string& name) {
    if (name == "UC") return 1;
    if (name == "QQ") return 2;
    if (name == "Google") return 3;
    return 0;
}

// Opens "url" in the browser named by "type" ("UC", "QQ", "Google", else the system's); "%d" of
// the code.
void openUrl(BridgeCall& call) {
    if (!mayOpenOtherApps(call)) return;
    const auto& body = call.body();
    call.answer(
        std::to_string(BrowserType::openUrl(textOf(body, "url"), browserNumber(textOf(body, "type")))));
}

// The page's address, or the current window's when it sends none, in the browser the settings
// choose; no answer.
void awakeOtherWebview(BridgeCall& call) {
    const fnd::Value* url = fnd::find(call.body(), "webviewUrl");
    const bool given = url && url->is_string() && !url->get<std::string>().empty();
    BrowserType::openWithUrl(given ? url->get<std::string>() : call.container().currentUrl());
}

// "{code:%@,app:%@}" for whether the scheme opens (the switch is not asked).
void jsCanOpenAppWithURLScheme(BridgeCall& call) {
    const std::string scheme = textOf(call.body(), "urlScheme");
    const std::string name = schemeOf(scheme);
    const bool can = !isRefusedAppScheme(name) && device::Launcher::shared().hasDefaultHandler(name);
    call.answer(appAnswer(can, scheme));
}

// "{code:%@,app:%@}" for whether the scheme opened.
void jsOpenAppWithURLScheme(BridgeCall& call) {
    if (!mayOpenOtherApps(call)) return;
    const std::string scheme = textOf(call.body(), "urlScheme");
    const std::string name = schemeOf(scheme);
    bool opened = false;
    if (isRefusedAppScheme(name))
        log::info("apps", "not handing a \"" + name + "\" address to the desktop");
    else if (device::Launcher::shared().hasDefaultHandler(name))
        opened = device::Launcher::shared().openDefault(scheme);
    call.answer(appAnswer(opened, scheme));
}

// "1" when a WeChat / Alipay handler is installed, else "0".
void checkWX(BridgeCall& call) {
    call.answer(device::Launcher::shared().hasDefaultHandler("wechat") ? "1" : "0");
}

void checkZFB(BridgeCall& call) {
    call.answer(device::Launcher::shared().hasDefaultHandler("alipay") ? "1" : "0");
}

} // namespace

fnd::Status plugOtherApps(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"awakeOtherWebview", awakeOtherWebview},
                               {"checkAppInstalled", jsCanOpenAppWithURLScheme},
                               {"openApp", jsOpenAppWithURLScheme},
                               {"checkWX", checkWX},
                               {"checkZFB", checkZFB},
                               {"openBrowser", openUrl},
                           });
}

} // namespace portico::commands
