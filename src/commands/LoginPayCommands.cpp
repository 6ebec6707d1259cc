// Sign-in and payment commands: platform sign-in, the WeChat mini-program launcher, the payments
// this system accepts and does not carry out, and the customer-service chat. Answers hold the
// container weakly.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "accounts/PageLogin.h"
#include "accounts/WXLoginAndShare.h"
#include "core/AlertView.h"
#include "platform/foundation/Bundle.h"
#include "platform/sdk/ChatService.h"
#include "platform/ui/Image.h"

namespace portico::commands {

namespace {

void login(BridgeCall& call) {
    LoginMsg message{textOf(call.body(), "platform"), textOf(call.body(), "forwardurl"),
                     call.callbackMethod()};
    if (message.platform.empty()) {
        showAlertView("提示", "无法登陆，缺少登陆平台参数");
        return;
    }
    PageLogin::jsLoginMsg(call.container(), message);
}

void openMiniProgram(BridgeCall& call) {
    auto& wx = WXLoginAndShare::loginAndShare();
    wx.openMiniProgramFinishi = [weak = call.weakContainer(), function = call.callbackMethod()](
                                    bool success, const std::optional<std::string>&) {
        if (auto container = weak.lock()) container->answerPage(function, success ? "1" : "0");
    };
    wx.openMiniProgramWithName(textOf(call.body(), "name"), textOf(call.body(), "path"),
                               static_cast<int>(intOf(call.body(), "type")));
}

// The customer-service chat for "customizedId", pushed onto the navigation of the owning screen.
void initMeiqiaWithID(BridgeCall& call) {
    sdk::MQChatViewManager chat;
    if (auto icon = fnd::Bundle::main().pathForResource("meiqia-icon", "png"))
        chat.setoutgoingDefaultAvatarImage(ui::Image::fromFile(*icon));
    chat.setLoginCustomizedId(textOf(call.body(), "customizedId"));
    chat.pushMQChatViewControllerInViewController(call.container().viewController());
}

// Nothing to do: the chat service it would set up does not exist here.
void setHuanxin(BridgeCall&) {}

} // namespace

fnd::Status plugLoginPay(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"login", login},
                               {"OpenMiniProgram", openMiniProgram},
                               {"OpenMQChat", initMeiqiaWithID},
                               {"SetHuanxin", setHuanxin},
                           });
}

} // namespace portico::commands
