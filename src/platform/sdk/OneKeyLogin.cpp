/*
 * Answers a one-key login with the outcome that SdkScript gives and reports it to a single
 * installed delegate. initWithParams() must come first: without a delegate an answer is dropped.
 * Both the init response and the login result arrive later on the main queue.
 */
#include "platform/sdk/OneKeyLogin.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"
#include "platform/sdk/SdkScript.h"

namespace portico::sdk {

namespace {

constexpr const char* kOneKey = "onekey";

OXActionDelegate*& delegate() {
    static OXActionDelegate* installed = nullptr;
    return installed;
}

fnd::Value resultOf(const fnd::Value& answer) {
    const std::string kind = SdkScript::kindOf(answer);
    std::string code = kind == "approve" ? "00000" : kind == "fail" ? "10009" : "10011";
    // An object counts as approval, so without its own code it yields "00000" and gets a token;
    // {"code": "10009"} yields no token unless it names one.
    if (answer.is_object()) code = fnd::textOf(answer, "code").value_or("00000");
    fnd::Value result{{"code", code}};
    if (auto token = fnd::textOf(answer, "access_token"))
        result["access_token"] = *token;
    else if (code == "00000")
        result["access_token"] = randomNonce();
    return fnd::Value{{"action_type", OXClientEntry::kOneKeyLogin}, {"result", result}};
}

} // namespace

void OXClientEntry::initWithParams(const fnd::Value& params, OXActionDelegate* installed) {
    recordCall(std::string("OXClientEntry.initWithParams app_id=") +
               (fnd::textOf(params, "app_id").value_or("").empty() ? "unset" : "set"));
    delegate() = installed;
    fnd::Scheduler::main().async([installed] {
        // Skipped if another delegate was installed, or the state reset, before this ran.
        if (installed && delegate() == installed)
            installed->oxActionInitSdkResponse(fnd::Value{{"code", "00000"}});
    });
}

bool OXClientEntry::isInitialised() {
    return delegate() != nullptr;
}

fnd::Value OXClientEntry::networkInfo() {
    // Only peeks, so the login that follows still gets this answer.
    if (auto next = SdkScript::peekAnswer(kOneKey)) {
        if (const auto* type = fnd::find(*next, "networkType"))
            return fnd::Value{{"networkType", fnd::intValue(*type)}};
    }
    return fnd::Value{{"networkType", 3}};
}

void OXClientEntry::oneKeyCustomUIWithParams(const OXOneKeyCustomModel& model) {
    recordCall(std::string("OXClientEntry.oneKeyCustomUIWithParams checkBox=") +
               (model.oxCheckBoxValue ? "1" : "0"));
}

void OXClientEntry::requestAction(int action, const std::shared_ptr<ui::ViewController>&) {
    // Other actions end here without a callback.
    if (action != kOneKeyLogin) return;
    SdkScript::ask(kOneKey, "本机号码一键登录", [](fnd::Value answer) {
        // The delegate is looked up when the answer arrives, so one replaced or reset in the
        // meantime is not called.
        if (auto* d = delegate()) d->onActionResult(resultOf(answer));
    });
}

void OXClientEntry::dismissLoginPageAnimated(bool) {
    recordCall("OXClientEntry.dismissLoginPage");
}

namespace testing {
void resetOneKey() {
    delegate() = nullptr;
}
} // namespace testing

} // namespace portico::sdk
