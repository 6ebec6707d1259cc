// Network commands: the connection type on demand, and its changes while a page watches them.
#include "commands/BodyReaders.h"
#include "commands/Families.h"
#include "core/NetWorkState.h"
#include "core/NotificationNames.h"
#include "platform/net/Reachability.h"
#include "web/RootContainer.h"

namespace portico::commands {

namespace {

// "NotReachable", "WiFi" or "2G,3G,4G网络".
std::string resultExistenceNetwork() {
    switch (net::Reachability::shared().currentReachabilityStatus()) {
    case net::NetworkStatus::NotReachable:
        return "NotReachable";
    case net::NetworkStatus::ReachableViaWiFi:
        return "WiFi";
    case net::NetworkStatus::ReachableViaWWAN:
        return "2G,3G,4G网络";
    }
    return {};
}

// "Wifi", "4G", "3G", "2G", "未连接" or "未知网络".
void getNetWorkStateCallBack(BridgeCall& call) {
    call.answer(NetWorkState::getNetWorkState());
}

// The last network text reported, when no root container keeps it (a container shown alone).
std::string& networkTypeWithoutRoot() {
    static std::string type;
    return type;
}

void setNetworkType(const std::string& text) {
    if (auto root = RootContainer::shared())
        root->setNetworkType(text);
    else
        networkTypeWithoutRoot() = text;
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

// A reachability change (the notification's object is the watcher's status 0, 1 or 2): answers the
// text to msgData's "callbackMethod" when it differs from the root container's networkType.
void networkChanged(BridgeContainer& container, const fnd::Notification& notification) {
    const std::string text = networkText(notification.object);
    auto root = RootContainer::shared();
    if (text == (root ? root->networkType() : networkTypeWithoutRoot())) return;
    setNetworkType(text);
    container.answerPage(fnd::textOf(container.bridgeFields().msgData, "callbackMethod").value_or(""), text);
}

// Observes the reachability-changed notification once (again), from the connection type of this
// moment (the root container's networkType); repeated calls observe once, and every change answers
// the function of the last call.
void monitorNetWork(BridgeCall& call) {
    auto& fields = call.fields();
    fields.msgData = call.body();
    fields.networkObserver.remove();
    setNetworkType(NetWorkState::getNetWorkState());
    auto weak = call.weakContainer();
    fields.networkObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kNetworkReachabilityChangedNotification, [weak](const fnd::Notification& n) {
            if (auto container = weak.lock()) networkChanged(*container, n);
        });
}

void closeMonitorNetWork(BridgeCall& call) {
    call.fields().networkObserver.remove();
}

} // namespace

fnd::Status plugNetwork(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"getNetworkType", [](BridgeCall& c) { c.answer(resultExistenceNetwork()); }},
                               {"getNetType", getNetWorkStateCallBack},
                               {"monitorNetWork", monitorNetWork},
                               {"CloseMonitorNetWork", closeMonitorNetWork},
                           });
}

} // namespace portico::commands
