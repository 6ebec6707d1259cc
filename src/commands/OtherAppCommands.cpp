// Commands that open other applications: browsers, applications by URL scheme (the desktop's default
// handler of the scheme) and the payment apps' presence.
#include "bridge/GateAlert.h"
#include "commands/BodyReaders.h"
#include "commands/Families.h"
#include "core/BrowserType.h"
#include "core/ReadUrlScheme.h"
#include "platform/device/Launcher.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "settings/CustomerSitePolicy.h"

#include <cctype>
#include <set>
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

// The schemes "checkAppInstalled" and "openApp" may hand to the desktop: those the customer's
// Info.plist lists as the applications it asks about ("LSApplicationQueriesSchemes"), and WeChat's and
// Alipay's, which the commands name themselves; never the application's own schemes. A page could
// otherwise start any program the desktop has a handler for (ssh:, vscode:, steam:...).
std::set<std::string> otherAppSchemes() {
    std::set<std::string> schemes = {"weixin", "wechat", "alipay", "alipays"};
    const fnd::Value* listed = fnd::Bundle::main().objectForInfoDictionaryKey("LSApplicationQueriesSchemes");
    if (listed && listed->is_array())
        for (const auto& entry : *listed)
            if (entry.is_string()) {
                const std::string scheme = schemeOf(entry.get<std::string>() + ":");
                if (!scheme.empty()) schemes.insert(scheme);
            }
    for (const auto& own : {ReadUrlScheme::getQZMUrlScheme(), ReadUrlScheme::getmyUrlScheme(),
                            ReadUrlScheme::getBundleUrlScheme()})
        if (own) schemes.erase(schemeOf(*own + ":"));
    schemes.erase(std::string(CustomerSitePolicy::kLocalResourceScheme));
    return schemes;
}

// The lower-case scheme of an application address from a page, when it is on that list and the
// address holds no control character; "" otherwise.
std::string allowedAppScheme(const std::string& address) {
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    std::string scheme = schemeOf(address);
    if (scheme.empty() || !otherAppSchemes().count(scheme)) return {};
    return scheme;
}

// Runs `open` on a worker (the desktop may take its time to start a program) and answers the page
// with its result on the main queue, if the container is still there.
void openOnWorker(BridgeCall& call, std::function<std::string()> open) {
    fnd::Scheduler::main().global(
        [weak = call.weakContainer(), function = call.callbackMethod(), open = std::move(open)] {
            std::string answer = open();
            fnd::Scheduler::main().async([weak, function, answer = std::move(answer)] {
                if (auto container = weak.lock()) container->answerPage(function, answer);
            });
        });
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
    openOnWorker(call, [url = textOf(body, "url"), number = browserNumber(textOf(body, "type"))] {
        return std::to_string(BrowserType::openUrl(url, number));
    });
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
    const std::string name = allowedAppScheme(scheme);
    const bool can = !name.empty() && device::Launcher::shared().hasDefaultHandler(name);
    call.answer(appAnswer(can, scheme));
}

// "{code:%@,app:%@}" for whether the scheme opened.
void jsOpenAppWithURLScheme(BridgeCall& call) {
    if (!mayOpenOtherApps(call)) return;
    const std::string scheme = textOf(call.body(), "urlScheme");
    const std::string name = allowedAppScheme(scheme);
    if (name.empty()) {
        log::info("apps", "not handing an application address of a scheme the customer does not list to the "
                          "desktop");
        call.answer(appAnswer(false, scheme));
        return;
    }
    openOnWorker(call, [name, scheme] {
        auto& launcher = device::Launcher::shared();
        return appAnswer(launcher.hasDefaultHandler(name) && launcher.openDefault(scheme), scheme);
    });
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
