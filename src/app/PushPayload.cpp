/*
 * Reads a push payload from JSON text within fixed limits and delivers it to the application
 * delegate. If the application is not active, a notification with the alert's title and body is
 * shown first. A payload that cannot be read is logged and returned as an error, and neither step
 * happens.
 */
#include "app/PushPayload.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace portico {

namespace {

std::string applicationName() {
    const std::string name = fnd::Bundle::main().displayName();
    return name.empty() ? "Portico" : name;
}

} // namespace

std::string pushAlertText(const fnd::Value& userInfo, const char* key) {
    const fnd::Value* aps = fnd::find(userInfo, "aps");
    const fnd::Value* alert = aps ? fnd::find(*aps, "alert") : nullptr;
    // An alert given as a plain string, or none at all, yields an empty text.
    if (!alert || !alert->is_object()) return {};
    return fnd::textOf(*alert, key).value_or("");
}

std::optional<fnd::Value> readPushPayload(std::string_view text) {
    fnd::Value userInfo = fnd::parseBoundedJson(text, kLongestPushPayload, kDeepestPushPayload);
    // Valid JSON of another kind, such as an array, is refused too.
    if (userInfo.is_object()) return userInfo;
    log::warn("push", "a push payload that is not a JSON dictionary of at most " +
                          std::to_string(kLongestPushPayload) + " bytes and " +
                          std::to_string(kDeepestPushPayload) + " levels is not delivered");
    return std::nullopt;
}

fnd::Status deliverPushPayload(const std::string& text, const ShowNotification& showNotification) {
    const std::optional<fnd::Value> read = readPushPayload(text);
    if (!read)
        return fnd::Error{"PushPayload", 1, "the push payload is not a JSON dictionary within the limits"};
    const fnd::Value& userInfo = *read;
    // Read once, so that the notification and the delegate go by the same state.
    const auto state = ui::Application::sharedApplication().applicationState();
    // An empty callback skips the notification only; the delegate still gets the payload.
    if (state != ui::ApplicationState::Active && showNotification) {
        const std::string title = pushAlertText(userInfo, "title");
        showNotification(title.empty() ? applicationName() : title, pushAlertText(userInfo, "body"));
    }
    AppDelegate::shareInstance().didReceiveRemoteNotification(userInfo, state);
    return fnd::Ok{};
}

} // namespace portico
