// The push service's deliveries on the desktop. No push service reaches a desktop application, so a
// payload comes from `portico --push FILE.json` (the notification's user info as a JSON dictionary)
// and reaches the application delegate as a delivered notification would. Main queue only.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace portico {

// "aps"."alert"."title" or "body" of a notification's user info; empty when missing or when "alert"
// is a plain text instead of a dictionary.
std::string pushAlertText(const fnd::Value& userInfo, const char* key);

// A push service sends at most a few kilobytes; what comes from the desktop is held to the same
// order of size, and to a nesting no notification needs.
inline constexpr std::size_t kLongestPushPayload = 64 * 1024;
inline constexpr int kDeepestPushPayload = 32;

// The payload's user info: a JSON dictionary within those limits, measured before it is parsed;
// std::nullopt (with a log line) for anything else.
std::optional<fnd::Value> readPushPayload(std::string_view text);

using ShowNotification = std::function<void(const std::string& title, const std::string& body)>;

// Delivers the payload in the application's current state. When the application is not active the
// desktop shows it as a notification too (title: the alert's title, else the application's name).
// An error, and nothing delivered, when the text is not a JSON dictionary within those limits.
fnd::Status deliverPushPayload(const std::string& text, const ShowNotification& showNotification);

} // namespace portico
