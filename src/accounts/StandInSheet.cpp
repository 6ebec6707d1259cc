/*
 * Puts the SDK script's questions to the user: install registers ask, which builds the sheet and
 * hands the chosen word to the script's callback. The buttons carry Chinese labels, while the
 * script receives approve, fail or cancel.
 */
#include "accounts/StandInSheet.h"

#include "platform/foundation/Log.h"
#include "platform/sdk/SdkScript.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <map>

namespace portico {

namespace {

void ask(const std::string& client, const std::string& question, std::function<void(fnd::Value)> done) {
    auto key = ui::Application::sharedApplication().keyWindow();
    auto presenter = key ? key->topViewController() : nullptr;
    if (!presenter) {
        log::info("accounts", "no screen to ask on; the request is cancelled");
        // Here done runs before ask returns; with a sheet it runs from a button's handler.
        done(fnd::Value("cancel"));
        return;
    }
    auto sheet = ui::AlertController::create(StandInSheet::clientName(client), question,
                                             ui::AlertControllerStyle::ActionSheet);
    // Each handler owns a copy of done, so the callback outlives this call. The word is held as a
    // bare pointer, which works because the callers below pass string literals.
    auto answer = [done](const char* word) {
        return [done, word](ui::AlertAction&) { done(fnd::Value(word)); };
    };
    sheet->addAction(
        ui::AlertAction::create(StandInSheet::kApprove, ui::AlertActionStyle::Default, answer("approve")));
    sheet->addAction(
        ui::AlertAction::create(StandInSheet::kFail, ui::AlertActionStyle::Destructive, answer("fail")));
    sheet->addAction(
        ui::AlertAction::create(StandInSheet::kCancel, ui::AlertActionStyle::Cancel, answer("cancel")));
    presenter->presentViewController(sheet, ui::Animated::Yes);
}

} // namespace

void StandInSheet::install() {
    sdk::SdkScript::setAsker(ask);
}

std::string StandInSheet::clientName(const std::string& client) {
    static const std::map<std::string, std::string> names = {
        {"wechat", "微信"},
        {"qq", "QQ"},
        {"weibo", "微博"},
        {"apple", "通过Apple登录"},
        {"onekey", "本机号码一键登录"},
        {"store", "App Store"},
    };
    auto it = names.find(client);
    // An unlisted client appears under its raw key.
    return it == names.end() ? client : it->second;
}

} // namespace portico
