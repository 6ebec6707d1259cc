// Sign-in and payment commands: platform sign-in, the WeChat mini-program launcher, the payments
// this system accepts and does not carry out (the payment facade), in-app purchase with restore, and
// the customer-service chat. Answers hold the container weakly.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "accounts/AboutRm.h"
#include "accounts/IAPManager.h"
#include "accounts/OXLogin.h"
#include "accounts/PageLogin.h"
#include "accounts/SignWithAppleTool.h"
#include "accounts/WXLoginAndShare.h"
#include "bridge/GateAlert.h"
#include "core/AlertView.h"
#include "platform/foundation/Bundle.h"
#include "platform/sdk/ChatService.h"
#include "platform/ui/Image.h"
#include "web/JsonHelpers.h"

#include <cctype>

namespace portico::commands {

namespace {

// Without a platform the user sees an alert and the page gets no answer. Otherwise the name of the
// page function travels inside the message, and PageLogin takes over from there.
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
    // The launcher is one shared object with one finish function, so a second request replaces the
    // first one's. It is set before the launch so that an immediate result is not lost. The page
    // learns only "1" or "0"; the text that comes with the result is dropped.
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
    // Without the icon in the bundle the chat keeps the avatar it has.
    if (auto icon = fnd::Bundle::main().pathForResource("meiqia-icon", "png"))
        chat.setoutgoingDefaultAvatarImage(ui::Image::fromFile(*icon));
    chat.setLoginCustomizedId(textOf(call.body(), "customizedId"));
    chat.pushMQChatViewControllerInViewController(call.container().viewController());
}

void alertA(BridgeCall& call, const std::string& message) {
    showGateAlert(call.container().containerView(), AlertForm::A, message);
}

// The payment result, "%@", to the function "pay" kept in the container at the time it comes.
AboutRm::Finish payResultToKeptFunction(BridgeCall& call) {
    // Unlike laterAnswer, this looks the function up when the result arrives, so a newer "pay"
    // from the same container redirects a result still on its way.
    return [weak = call.weakContainer()](const std::string& result) {
        if (auto container = weak.lock())
            container->answerPage(container->bridgeFields().apResultCallback, result);
    };
}

std::string upper(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void pay(BridgeCall& call) {
    // Upper case makes the comparison below ignore case, so "weixin" and "WeiXin" both match
    // "WEIXIN".
    const std::string paytype = upper(textOf(call.body(), "paytype"));
    if (paytype.empty()) {
        alertA(call, "缺少支付平台信息，无法支付");
        return;
    }
    // Replaced even when the order then turns out to be empty.
    call.fields().apResultCallback = call.callbackMethod();
    const std::string order = textOf(call.body(), "order");
    if (order.empty()) {
        alertA(call, "订单信息为空，无法支付");
        return;
    }
    // A pay type other than these two passes both tests and ends the command with no alert and no
    // answer.
    if (paytype == "ALIPAY") {
        AboutRm::jsap(order, call.laterAnswer());
    } else if (paytype == "WEIXIN") {
        auto& facade = AboutRm::sharedwap();
        // An order that does not parse as JSON becomes an empty object, so the facade is still
        // called.
        facade.jswap(dictionaryWithJsonString(order).value_or(fnd::Value::object()));
        facade.SharedwapFinish = payResultToKeptFunction(call);
    }
}

void wxPay(BridgeCall& call) {
    std::string missing;
    // Collects every missing key so that one alert names them all: with only productName given,
    // the list is "price,outtradeNo". A price sent as the number 0 reads as the text "0" and
    // counts as present.
    for (const char* key : {"productName", "price", "outtradeNo"}) {
        if (!textOf(call.body(), key).empty()) continue;
        missing += (missing.empty() ? "" : ",") + std::string(key);
    }
    if (!missing.empty()) {
        alertA(call, "缺少" + missing + "参数,无法完成交易");
        return;
    }
    // The same facade and finish function serve "pay" with WEIXIN, so whichever command ran last
    // receives the result.
    auto& facade = AboutRm::sharedwap();
    facade.wwPost(call.body());
    facade.SharedwapFinish = call.laterAnswer();
}

void setUPPay(BridgeCall& call) {
    auto& facade = AboutRm::sharedwap();
    // This payment has a finish function of its own, set before the start so that an immediate
    // result finds it.
    facade.UPPayFinish = call.laterAnswer();
    facade.jsUPPayWithTn(textOf(call.body(), "tn"), call.container().viewController());
}

// The purchase's outcome as "flag,order,product,receipt", from the site's callback answer.
void iap(BridgeCall& call) {
    auto& manager = IAPManager::shareManager();
    // The manager passes the product before the order, but the page expects the order first:
    // success with product "p1", order "o7" and receipt "r" answers "1,o7,p1,r". Keep the swap.
    manager.complete = [answer = call.laterAnswer()](bool success, const std::string& productId,
                                                     const std::string& orderId, const std::string& receipt) {
        answer(std::string(success ? "1" : "0") + "," + orderId + "," + productId + "," + receipt);
    };
    // The callback address and the finish function are in place before the purchase starts, since
    // both sit on the shared manager and not in the call.
    manager.cbUrl = textOf(call.body(), "CBUrl");
    manager.payForOrderId(textOf(call.body(), "orderId"), textOf(call.body(), "productId"));
}

// Strips spaces and tabs at both ends; line feeds stay. For " ab\t" the first kept index is 1 and
// the last is 2, so two characters are returned.
std::string trimmedOfBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text that is empty or all blanks must leave here, as substr throws when its start is npos.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void restoredIAP(BridgeCall& call) {
    auto& manager = IAPManager::shareManager();
    manager.restoreCompletedTransactions();
    // A separate function from the one "IAP" sets, so a restore does not displace a purchase's
    // answer.
    manager.transactionComplete = [answer = call.laterAnswer()](const std::string& receipt) {
        answer(trimmedOfBlanks(receipt));
    };
}

// The Apple user identifier and identity token, "%@,%@".
void jsSignInWithApple(BridgeCall& call) {
    auto& tool = SignWithAppleTool::SignAppleTool();
    tool.ApplySignAppleAuthorization();
    tool.SignAppleFinish = [answer = call.laterAnswer()](const std::string& user, const std::string& token) {
        answer(user + "," + token);
    };
}

// One-key login: "code,number" once the number is known.
void oxLogin(BridgeCall& call) {
    auto& login = OXLogin::shareOXLogin();
    login.OXLoginCreat();
    login.OXSaiFinish = [answer = call.laterAnswer()](const std::string& code, const std::string& phone) {
        answer(code + "," + phone);
    };
}

// The SMS service's answer (or the error's text), unchanged.
void smsStart(BridgeCall& call) {
    auto& login = OXLogin::shareOXLogin();
    login.OXSmsStartWithNum(textOf(call.body(), "phone"), textOf(call.body(), "smsSecret"));
    login.OXSaiSmsFinish = call.laterAnswer();
}

// Shares one finish function with smsStart, so the service's next answer goes to the command that
// set it last.
void smsCheck(BridgeCall& call) {
    auto& login = OXLogin::shareOXLogin();
    login.OXSmsCheckWithNum(textOf(call.body(), "phone"), textOf(call.body(), "code"));
    login.OXSaiSmsFinish = call.laterAnswer();
}

// Nothing to do: the chat service it would set up does not exist here.
void setHuanxin(BridgeCall&) {}

} // namespace

// Pages know only the names on the left, which often differ from the handler's: "OpenMQChat" runs
// initMeiqiaWithID. A handler can be renamed freely, but changing a name on the left breaks the
// pages that call it.
fnd::Status plugLoginPay(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"login", login},
                               {"pay", pay},
                               {"OpenMiniProgram", openMiniProgram},
                               {"OpenMQChat", initMeiqiaWithID},
                               {"IAP", iap},
                               {"RestoredIAP", restoredIAP},
                               {"WXPay", wxPay},
                               {"OXlogin", oxLogin},
                               {"SmsStart", smsStart},
                               {"SmsCheck", smsCheck},
                               {"JsSignInWithApple", jsSignInWithApple},
                               {"SetHuanxin", setHuanxin},
                               {"SetUPPay", setUPPay},
                           });
}

} // namespace portico::commands
