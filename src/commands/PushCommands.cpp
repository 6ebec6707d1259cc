// Push commands: the device's tags and alias at the push service, and its registration identifier.
// Tag results hold the container until they run; alias and identifier results hold it weakly.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "platform/sdk/PushService.h"

#include <memory>

namespace portico::commands {

namespace {

std::set<std::string> splitTags(const std::string& text) {
    std::set<std::string> tags;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        tags.insert(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return tags;
}

// Answers the response code to the function of the kept body.
sdk::JPUSHService::TagsCompletion answerCode(BridgeCall& call) {
    auto container = call.weakContainer().lock();
    return [container, function = call.callbackMethod()](long code, const std::set<std::string>&, long) {
        if (container) container->answerPage(function, std::to_string(code));
    };
}

// The tags of "tag": split at every ","; none without "tag".
std::set<std::string> tagsOf(BridgeCall& call) {
    const auto tag = fnd::textOf(call.body(), "tag");
    return tag ? splitTags(*tag) : std::set<std::string>();
}

void registerPushTag(BridgeCall& call) {
    sdk::JPUSHService::addTags(tagsOf(call), answerCode(call), 0);
}

// Without "tag" the device keeps no tags.
void deletePushTags(BridgeCall& call) {
    sdk::JPUSHService::setTags(tagsOf(call), answerCode(call), 0);
}

void setJPushAlias(BridgeCall& call) {
    const fnd::Value* alias = fnd::find(call.body(), "alias");
    if (!alias || !alias->is_string() || alias->get<std::string>().empty()) return;
    auto weak = call.weakContainer();
    sdk::JPUSHService::setAlias(
        alias->get<std::string>(),
        [weak, function = call.callbackMethod()](long code, const std::string&, long) {
            if (auto container = weak.lock()) container->answerPage(function, std::to_string(code));
        },
        123);
}

// An empty identifier (not registered) answers nothing.
void getRegistrationID(BridgeCall& call) {
    auto weak = call.weakContainer();
    sdk::JPUSHService::registrationIDCompletionHandler(
        [weak, function = call.callbackMethod()](long, const std::string& id) {
            auto container = weak.lock();
            if (container && !id.empty()) container->answerPage(function, id);
        });
}

} // namespace

fnd::Status plugPush(BridgeCommandTable& table) {
    return plugRows(table, {
                               {"registerPushTag", registerPushTag},
                               {"deletePushTags", deletePushTags},
                               {"GetRegistrationID", getRegistrationID},
                               {"SetJPushAlias", setJPushAlias},
                           });
}

} // namespace portico::commands
