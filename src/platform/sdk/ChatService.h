// Stand-in for the customer-service chat SDK. Its service cannot be reached from this system, so
// initialisation completes with an error, as the real SDK does when its server does not answer.
//
// Threads: main queue; the completion runs on the main queue.
#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <optional>
#include <string>

namespace portico::sdk {

class MQManager {
public:
    // clientId is empty on failure; error is set on failure.
    using Completion =
        std::function<void(const std::string& clientId, const std::optional<fnd::Error>& error)>;
    static void initWithAppkey(const std::string& appKey, Completion completion);
};

} // namespace portico::sdk
