/*
 * Records chat calls and shows a fixed notice screen in place of a conversation. The view manager
 * keeps the avatar and customer identifier from its setters and hands both to a new screen at push
 * time, so a later setter call changes only later pushes.
 */
#include "platform/sdk/ChatService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace portico::sdk {

void MQManager::initWithAppkey(const std::string& appKey, Completion completion) {
    recordCall(std::string("MQManager.initWithAppkey ") + (appKey.empty() ? "unset" : "set"));
    if (!completion) return;
    // Posted rather than called inline, so a caller on the main queue gets control back before its
    // completion runs.
    fnd::Scheduler::main().async([completion = std::move(completion)] {
        completion({}, fnd::Error{"MQErrorDomain", -1, "chat service unavailable"});
    });
}

void MQManager::openMeiqiaService() {
    recordCall("MQManager.openMeiqiaService");
}

void MQManager::closeMeiqiaService() {
    recordCall("MQManager.closeMeiqiaService");
}

MQChatViewController::MQChatViewController(std::string customizedId, std::shared_ptr<ui::Image> avatar)
    : m_customizedId(std::move(customizedId)), m_avatar(std::move(avatar)) {
    setTitle("在线客服");
}

void MQChatViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    const double width = root->bounds().width();
    // Centres the 48-wide avatar using the width at load time: in a 320-wide view, x is 320 / 2 -
    // 24 = 136.
    auto avatar = std::make_shared<ui::ImageView>(ui::Rect(width / 2 - 24, 100, 48, 48));
    avatar->setImage(m_avatar);
    avatar->setClipsToBounds(true);
    root->addSubview(avatar);
    auto notice = std::make_shared<ui::Label>(ui::Rect(16, 160, width - 32, 44));
    notice->setText(kUnreachable);
    notice->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(notice);
}

std::shared_ptr<MQChatViewController> MQChatViewManager::pushMQChatViewControllerInViewController(
    const std::shared_ptr<ui::ViewController>& controller) {
    recordCall(std::string("MQChatViewManager.push customizedId=") +
               (m_customizedId.empty() ? "unset" : "set"));
    // A null controller is handled like one without a navigation. The push was already recorded
    // above, so that record alone does not mean a screen appeared.
    auto navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation) {
        log::info("chat", "no navigation to show the chat in");
        return nullptr;
    }
    auto chat = std::make_shared<MQChatViewController>(m_customizedId, m_avatar);
    navigation->pushViewController(chat, ui::Animated::Yes);
    return chat;
}

} // namespace portico::sdk
