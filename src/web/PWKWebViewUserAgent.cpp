// The user agent of the container's windows, the reachability texts, the camera check and the short
// message.
#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/SettingsReaders.h"
#include "web/PWKWebView.h"

#include <algorithm>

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

bool PWKWebView::isWaitingForAgent(const WebView& webView) const {
    return std::any_of(m_agentPending.begin(), m_agentPending.end(),
                       [&](const std::weak_ptr<WebView>& w) { return w.lock().get() == &webView; });
}

void PWKWebView::creatUserAgent() {
    auto window = myWebView();
    if (!isWaitingForAgent(*window)) m_agentPending.push_back(window);
    std::weak_ptr<PWKWebView> weak = self();
    std::weak_ptr<WebView> weakWindow = window;
    window->evaluateJavaScript("navigator.userAgent", [weak, weakWindow](fnd::Result<fnd::Value> result) {
        auto container = weak.lock();
        auto asked = weakWindow.lock();
        if (!container || !asked) return;
        std::string base;
        if (result.ok() && result->is_string() && !result->get<std::string>().empty()) {
            base = result->get<std::string>();
        } else {
            // The page could not say: the engine's own agent is the base all the same.
            log::warn("web", "the page did not tell the user agent; the engine's default is used");
            base = asked->defaultUserAgent();
        }
        // The agent belongs to the window that asked for it.
        asked->setCustomUserAgent(
            composeUserAgent(base, settingText("userAgentType"), settingText("CustomUA")));
        std::erase_if(container->m_agentPending, [&](const std::weak_ptr<WebView>& w) {
            auto locked = w.lock();
            return !locked || locked == asked;
        });
        // Loads that waited for the agent go now.
        auto waiting = std::move(container->m_waitingForAgent);
        container->m_waitingForAgent.clear();
        for (auto& [window, request] : waiting) {
            auto target = window.lock();
            if (!target) continue;
            if (container->isWaitingForAgent(*target))
                container->m_waitingForAgent.emplace_back(target, request);
            else
                target->loadRequest(request);
        }
    });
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
