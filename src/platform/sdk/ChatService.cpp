#include "platform/sdk/ChatService.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"

namespace portico::sdk {

void MQManager::initWithAppkey(const std::string& appKey, Completion completion) {
    recordCall(std::string("MQManager.initWithAppkey ") + (appKey.empty() ? "unset" : "set"));
    if (!completion) return;
    fnd::Scheduler::main().async([completion = std::move(completion)] {
        completion({}, fnd::Error{"MQErrorDomain", -1, "chat service unavailable"});
    });
}

} // namespace portico::sdk
