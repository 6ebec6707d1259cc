// The HTTP helper of the cloud face service: POSTs a parameter dictionary to a full address and hands
// back the raw answer. The token address ("…oauth/2.0/token") gets a form body, every other address a
// JSON body. Each request has 20 seconds.
//
// The answer is not decoded here, but an answer that is neither a success status nor JSON (a proxy's
// error page, a gateway's HTML) is reported as a transport error with no body: the callers read every
// JSON body as the service's verdict, and such a page is none.
//
// Nothing is cached: the token answer must not stay on disk. Addresses are logged without their query,
// which carries the token.
//
// Threads: postDataWithPath from the main queue; the completion runs once, on the main queue.
#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <optional>
#include <string>

namespace portico {

class NetManager {
public:
    // (transport error or nothing, answer body or nothing)
    using FaceCompletion =
        std::function<void(const std::optional<fnd::Error>& error, const std::optional<std::string>& data)>;

    static constexpr double kRequestTimeout = 20.0;

    static NetManager& sharedInstance();

    // The POST for an address and its parameters (texts only), as postDataWithPath sends it.
    static net::HttpRequest requestFor(const std::string& path, const fnd::Value& parameters);
    // Starts the POST; the completion is called exactly once.
    void postDataWithPath(const std::string& path, const fnd::Value& parameters, FaceCompletion completion);
};

// The address without its query and fragment, for log lines.
std::string addressForLog(const std::string& address);

} // namespace portico
