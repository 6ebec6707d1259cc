// The user agent of the container's windows, the reachability texts, the camera check and the short
// message.
#include "platform/net/Reachability.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"

namespace portico {

using webview::WebView;

namespace {
constexpr const char* kToken = "qzm/1.0";
constexpr double kMessageSeconds = 3;
} // namespace

std::string PWKWebView::userAgentSuffix(const std::string& userAgentType, const std::string& customUA) {
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"0", "CriOS/47.0.2526.70 Safari/601.1.46"},
        {"1", "MicroMessenger/5.0.1"},
        {"3", "CK 2.0 Html5Plus"},
        {"4", "AliApp taobao"},
        {"5", "appbyme qianfan magapp mocuzapp"},
    };
    if (userAgentType == "2") return customUA;
    for (const auto& [type, suffix] : table)
        if (userAgentType == type) return suffix;
    return {};
}

std::string PWKWebView::composeUserAgent(const std::string& base, const std::string& userAgentType,
                                         const std::string& customUA) {
    std::string agent = base;
    const std::string suffix = userAgentSuffix(userAgentType, customUA);
    if (!suffix.empty()) agent += " " + suffix;
    if (agent.find(kToken) == std::string::npos) agent += std::string(agent.empty() ? "" : " ") + kToken;
    return agent;
}

void PWKWebView::creatUserAgent() {
    // A fresh page reports the engine's own agent as navigator.userAgent, so the agent is made from
    // the engine's at once: it is in force before the window's first request, and that request does
    // not wait for a page (and a web process) to be asked first.
    auto window = myWebView();
    window->setCustomUserAgent(
        composeUserAgent(window->defaultUserAgent(), settingText("userAgentType"), settingText("CustomUA")));
}

bool PWKWebView::isExistenceNetwork() {
    return net::Reachability::shared().isReachable();
}

bool PWKWebView::checkAuthStatus() {
    return true;
}

void PWKWebView::showMessage(const std::string& text) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(self(), ui::Animated::Yes);
    if (!hud) return;
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->label()->setText(text);
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimated(ui::Animated::Yes, kMessageSeconds);
}

} // namespace portico
