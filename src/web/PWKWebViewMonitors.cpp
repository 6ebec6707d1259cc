// The container's monitors that pages switch on: network changes ("monitorNetWork") and user
// screenshots ("MonitorScreenshot"). Each observes its notification once; answers go to the page
// function kept in the bridge fields at the moment of the change.
#include "core/NetWorkState.h"
#include "core/NotificationNames.h"
#include "platform/ui/Application.h"
#include "web/PWKWebView.h"
#include "web/RootContainer.h"

namespace portico {

namespace {

// The last network text reported, when no root container keeps it (a container shown alone).
std::string& networkTypeWithoutRoot() {
    static std::string type;
    return type;
}

std::string networkText(const fnd::Value& status) {
    switch (fnd::intValue(status)) {
    case 2:
        return NetWorkState::getWWANType();
    case 1:
        return "WIFI";
    case 0:
        return "未连接";
    default:
        return "未知网络";
    }
}

} // namespace

void PWKWebView::observeNetworkChanges(bool observe) {
    m_networkObserver.remove();
    if (!observe) return;
    // Changes count from the connection type of this moment.
    const std::string now = NetWorkState::getNetWorkState();
    if (auto root = RootContainer::shared())
        root->setNetworkType(now);
    else
        networkTypeWithoutRoot() = now;
    std::weak_ptr<PWKWebView> weak = self();
    m_networkObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kNetworkReachabilityChangedNotification, [weak](const fnd::Notification& n) {
            if (auto container = weak.lock()) container->networkChanged(n);
        });
}

void PWKWebView::networkChanged(const fnd::Notification& notification) {
    const std::string text = networkText(notification.object);
    auto root = RootContainer::shared();
    const std::string last = root ? root->networkType() : networkTypeWithoutRoot();
    if (text == last) return;
    if (root)
        root->setNetworkType(text);
    else
        networkTypeWithoutRoot() = text;
    answerPage(fnd::textOf(msgData, "callbackMethod").value_or(""), text);
}

void PWKWebView::observeScreenshots(bool observe) {
    m_screenshotObserver.remove();
    if (!observe) return;
    std::weak_ptr<PWKWebView> weak = self();
    m_screenshotObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationUserDidTakeScreenshotNotification, [weak](const fnd::Notification& n) {
            if (auto container = weak.lock()) container->userDidTakeScreenshot(n);
        });
}

void PWKWebView::userDidTakeScreenshot(const fnd::Notification&) {
    answerPage(screenshotCB, "");
}

} // namespace portico
