/*
 * Keeps tags and an alias in the user defaults and answers each request with a scripted response
 * code. A tag or alias request stores its data only when the code is 0, then queues its completion
 * on the main queue with that code, the data it was given and its sequence number. Set-up only
 * sets a flag; the requests do not check it.
 */
#include "platform/sdk/PushService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/SdkCalls.h"

#include <atomic>

namespace portico::sdk {

namespace {
std::atomic<bool> g_setUp{false};
std::atomic<long> g_responseCode{0};

constexpr const char* kTagsKey = "JPUSHTags";
constexpr const char* kAliasKey = "JPUSHAlias";

void storeTags(const std::set<std::string>& tags) {
    fnd::Value list = fnd::Value::array();
    for (const auto& tag : tags)
        list.push_back(tag);
    fnd::UserDefaults::standardUserDefaults().setObject(kTagsKey, list);
}

void reportTags(const std::set<std::string>& tags, JPUSHService::TagsCompletion completion, long seq) {
    // The caller has dealt with storage already, so leaving out the completion loses only the
    // report.
    if (!completion) return;
    // Read now, not in the callback, so a code set later does not alter a queued report.
    const long code = g_responseCode;
    fnd::Scheduler::main().async(
        [completion = std::move(completion), tags, seq, code] { completion(code, tags, seq); });
}
} // namespace

std::set<std::string> JPUSHService::currentTags() {
    std::set<std::string> tags;
    const fnd::Value list = fnd::UserDefaults::standardUserDefaults().objectForKey(kTagsKey);
    // A value that is not a list gives an empty set, and entries that are not strings are skipped.
    if (list.is_array())
        for (const auto& tag : list)
            if (tag.is_string()) tags.insert(tag.get<std::string>());
    return tags;
}

std::string JPUSHService::currentAlias() {
    return fnd::UserDefaults::standardUserDefaults().stringForKey(kAliasKey).value_or("");
}

void JPUSHService::addTags(const std::set<std::string>& tags, TagsCompletion completion, long seq) {
    recordCall("JPUSHService.addTags count=" + std::to_string(tags.size()));
    auto all = currentTags();
    all.insert(tags.begin(), tags.end());
    if (g_responseCode == 0) storeTags(all);
    // Stored {a, b} plus a request for {b, c} makes {a, b, c}, but the completion gets only {b,
    // c}.
    reportTags(tags, std::move(completion), seq);
}

void JPUSHService::setTags(const std::set<std::string>& tags, TagsCompletion completion, long seq) {
    recordCall("JPUSHService.setTags count=" + std::to_string(tags.size()));
    // An empty set stores an empty list, which removes all tags.
    if (g_responseCode == 0) storeTags(tags);
    reportTags(tags, std::move(completion), seq);
}

void JPUSHService::setAlias(const std::string& alias, AliasCompletion completion, long seq) {
    recordCall("JPUSHService.setAlias");
    // One reading decides both whether the alias is stored and what is reported.
    const long code = g_responseCode;
    if (code == 0) fnd::UserDefaults::standardUserDefaults().setObject(kAliasKey, alias);
    if (!completion) return;
    fnd::Scheduler::main().async(
        [completion = std::move(completion), alias, seq, code] { completion(code, alias, seq); });
}

void JPUSHService::registrationIDCompletionHandler(std::function<void(long, const std::string&)> completion) {
    recordCall("JPUSHService.registrationIDCompletionHandler");
    if (!completion) return;
    const long code = g_responseCode;
    // The identifier is fetched when the completion runs, whereas the code is the one at the time
    // of the request.
    fnd::Scheduler::main().async(
        [completion = std::move(completion), code] { completion(code, registrationID()); });
}

namespace testing {
void setPushResponseCode(long code) {
    g_responseCode = code;
}
// The stored tags, the alias and the set-up flag stay as they are.
void resetPush() {
    g_responseCode = 0;
}
} // namespace testing

void JPUSHService::registerForRemoteNotificationConfig(int types) {
    recordCall("JPUSHService.registerForRemoteNotificationConfig types=" + std::to_string(types));
}

void JPUSHService::setupWithOption(const fnd::Value&, const std::string& appKey, const std::string&,
                                   bool apsForProduction) {
    recordCall(std::string("JPUSHService.setupWithOption appKey=") + (appKey.empty() ? "unset" : "set") +
               " production=" + (apsForProduction ? "1" : "0"));
    g_setUp = true;
    log::info("push", "push service unavailable on this system; no device token will arrive");
}

void JPUSHService::resetBadge() {
    recordCall("JPUSHService.resetBadge");
}

std::string JPUSHService::registrationID() {
    return {};
}

bool JPUSHService::isSetUp() {
    return g_setUp;
}

} // namespace portico::sdk
